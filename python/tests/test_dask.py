"""The Dask readers: the local readers' frames, by partitions of bytes, on a
real distributed cluster of two worker processes."""

import operator
import pickle
import subprocess

import numpy as np
import pandas as pd
import pytest

import zembra

from conftest import build_tool

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import zembra.dask  # noqa: E402  (needs dask)

# distributed 2022.12 with Debian's tornado warns about its own use of it.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    out = tmp_path_factory.mktemp("archive")
    subprocess.run([build_tool("zembra-corpus"), "--out", out, "--count", "240", "--seed", "3", "--size", "3k"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out


def read_tasks(ddf):
    graph = ddf.__dask_graph__()
    return [graph[key] for key in graph if isinstance(key, tuple) and key[0].startswith("zembra-read-")]


def test_meta_is_known_without_reading_and_tasks_stay_small(tmp_path):
    missing = [str(tmp_path / f"none-{i}.txt") for i in range(5000)]
    ddf = zembra.dask.read_hit_objects(missing, columns=["time", "kind", "slides"], on_error="raise")
    assert list(ddf.dtypes) == [np.int32, np.float64, pd.CategoricalDtype(zembra.KIND_NAMES), np.int32]
    assert list(zembra.dask.read_metadata(missing).columns) == list(zembra.METADATA_COLUMNS)
    # The file list is one piece of the graph; a task names it.
    assert max(len(pickle.dumps(task)) for task in read_tasks(ddf)) < 1000
    with pytest.raises(FileNotFoundError):
        ddf.compute(scheduler="sync")
    with pytest.raises(ValueError, match="partition_size"):
        zembra.dask.read_metadata(missing, partition_size=0)


def test_every_table_and_the_files_equal_the_local_readers(archive, tmp_path):
    paths = [archive, tmp_path / "missing.txt"]
    for table in zembra.TABLE_NAMES:
        local, files = zembra.read_table(paths, table, threads=2, on_error="record", with_files=True)
        ddf, dfiles = zembra.dask.read_table(paths, table, partition_size="64kB", on_error="record",
                                             with_files=True)
        assert ddf.npartitions > 5 and list(ddf.dtypes) == list(local.dtypes)
        pd.testing.assert_frame_equal(ddf.compute(scheduler="sync").reset_index(drop=True), local)
        pd.testing.assert_frame_equal(dfiles.compute(scheduler="sync").reset_index(drop=True), files)
    # No input: the same empty frame both ways.
    (tmp_path / "empty").mkdir()
    pd.testing.assert_frame_equal(zembra.dask.read_table(tmp_path / "empty", "breaks").compute(),
                                  zembra.read_table(tmp_path / "empty", "breaks"))


def test_groupby_over_an_archive_on_a_local_cluster_equals_pandas(archive):
    pattern = str(archive / "*.txt")
    objects, metadata = zembra.read_hit_objects(pattern, columns=["time", "kind", "length"], with_metadata=True)
    expected = objects.groupby(["file", "kind"], observed=True).agg(
        objects=("time", "size"), last=("time", "max"), length=("length", "sum"))
    per_version = metadata.groupby("version").agg(files=("file", "size"), objects=("hit_objects", "sum"))

    # The workers run as on a processor without AVX2 (the baseline library),
    # this process with it: the results must not tell them apart.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, env={"ZEMBRA_ASSUME_NO_AVX2": "1", "ZEMBRA_LIBRARY": ""}
                                  ) as cluster, distributed.Client(cluster) as client:
        ddf = zembra.dask.read_hit_objects(pattern, columns=["time", "kind", "length"], partition_size="100kB")
        assert ddf.npartitions > 4
        got = ddf.groupby(["file", "kind"], observed=True).agg(
            objects=("time", "size"), last=("time", "max"), length=("length", "sum")).compute()
        got_versions = zembra.dask.read_metadata(pattern, partition_size="200kB").groupby("version").agg(
            files=("file", "size"), objects=("hit_objects", "sum")).compute()
        assert len(client.scheduler_info()["workers"]) == 2
        # An engine and a result handed to a worker choose its library there.
        here = zembra.parse_file(metadata["path"].iloc[0])
        there = client.gather([client.submit(operator.attrgetter("variant"), zembra.load_engine()),
                               client.submit(operator.attrgetter("engine_variant"), here),
                               client.submit(zembra.Beatmap.to_dict, here)])
        assert (here.engine_variant, there[:2]) == ("avx2", ["baseline", "baseline"])
        assert there[2] == here.to_dict()

    # The order of the categories in a grouped index follows the order the
    # groups were met in, which differs between one frame and partitions
    # combined: the groups are compared by name.
    def by_name(frame):
        flat = frame.reset_index()
        flat["kind"] = flat["kind"].astype(str)
        return flat.sort_values(["file", "kind"]).reset_index(drop=True)

    pd.testing.assert_frame_equal(by_name(got), by_name(expected))
    pd.testing.assert_frame_equal(got_versions.sort_index(), per_version.sort_index())
    assert expected["objects"].sum() == len(objects) > 240
