"""pandas: the tables of one result and the many-file readers."""

import os
import warnings

import numpy as np
import pandas as pd
import pytest

import zembra

from conftest import SEEDS


def test_one_results_tables_are_built_on_access_with_signed_numbers():
    path = next(p for p in SEEDS if "v128" in p.name)
    m = zembra.parse_file(path)
    frames = m.frames()
    assert list(frames) == list(m.ARRAY_NAMES) and "built: none yet" in repr(frames)
    objects = frames["hit_objects"]
    assert frames["hit_objects"] is objects and "built: hit_objects" in repr(frames)
    assert list(objects.columns) == ["x", "y", "time", "end_time", "kind", "type", "hit_sound", "new_combo",
                                     "combo_skip", "slider_index"]
    assert objects["kind"].dtype == pd.CategoricalDtype(zembra.KIND_NAMES)
    assert (objects["kind"].cat.codes.to_numpy() == m.kinds).all()
    assert objects["new_combo"].dtype == bool and objects["x"].dtype == np.float32
    # A slider's end is not in the record (0 there, as to_dict keeps it): NaN here.
    sliders_at = m.kinds == zembra.ObjectKind.SLIDER
    assert sliders_at.any() and objects["end_time"][sliders_at].isna().all()
    assert (objects["end_time"][~sliders_at] == m.hit_objects["end_time"][~sliders_at]).all()
    assert {o["EndTime"] for o, slider in zip(m.to_dict()["HitObjects"], sliders_at) if slider} == {0.0}
    # Counts and indices subtract as signed numbers.
    sliders = frames["sliders"]
    assert ((sliders["point_count"] - 1) >= -1).all() and (objects["combo_skip"] - 2 < 0).any()
    assert sliders["curve_type"].tolist() == [c.decode() for c in m.sliders["curve_type"].tolist()]
    # Each point and segment row knows its slider.
    for name, part in (("path_points", "points"), ("path_segments", "segments")):
        rows = frames[name].groupby("slider").size()
        for i in range(len(m.sliders)):
            assert rows.get(i, 0) == len(getattr(m.slider_points(i), part))
    assert frames["path_segments"]["type"].dtype == pd.CategoricalDtype(["B", "C", "L", "P"])
    texts = m.frame("sliders", ["edge_sounds", "length"])
    assert texts["edge_sounds"].tolist() == m.texts("edge_sounds").tolist()

    colours = zembra.parse(b"[Colours]\nCombo1: 255,128,0\nCombo2 : 1,2,3\n").frames()["combo_colours"]
    assert colours.to_dict("list") == {"colour": [0xFF8000, 0x010203], "red": [255, 1], "green": [128, 2],
                                       "blue": [0, 3]}
    with pytest.raises(KeyError):
        frames["objects"]
    # Frames are pandas' own: writable, and the result's arrays stay as they were.
    objects.loc[0, "x"] = -5.0
    frames["timing_points"]["time"] += 1.0
    assert objects["x"][0] == -5.0 and m.hit_objects["x"][0] != -5.0
    with pytest.raises(ValueError, match="unknown column 'colour' of hit_objects"):
        m.frame("hit_objects", ["colour"])


def per_file_tables(paths, table, columns):
    """The frame a reader should give: each file's own table, with its id."""
    parts = []
    for i, path in enumerate(paths):
        frame = zembra.parse_file(path).frame(table, columns)
        frame.insert(0, "file", np.full(len(frame), i, np.int32))
        parts.append(frame)
    return pd.concat(parts, ignore_index=True)


def test_every_table_across_files_is_the_per_file_tables(corpus, tmp_path):
    (tmp_path / "empty.txt").write_bytes(b"")
    paths = corpus[:12] + [tmp_path / "empty.txt"] + corpus[12:] + [
        p for p in SEEDS if "v128" in p.name or "holds" in p.name]
    for table in zembra.TABLE_NAMES:
        every = list(zembra.read_table(paths[:1], table, columns=None).columns[1:]) + [
            c for c in ("curve_type", "slides", "length", "point_count", "segment_count", "hit_sample",
                        "edge_sounds", "edge_sets") if c in _all_columns(table)]
        for columns in (None, every):
            expected = per_file_tables(paths, table, columns)
            for threads in (1, 3):
                got = zembra.read_table(paths, table, columns, threads=threads)
                pd.testing.assert_frame_equal(got, expected, obj=f"{table} {columns} {threads}")
            empty = zembra.read_table([], table, columns)
            assert len(empty) == 0 and list(empty.dtypes) == list(expected.dtypes)
    default = zembra.read_hit_objects(paths)
    assert default.attrs == {"engine_variant": "avx2", "engine_library": zembra.load_engine().library}
    # The memory the files' copies pass through is used again by the next
    # read: no frame may hold on to it.
    again = zembra.read_hit_objects(paths)
    zembra.read_table(paths, "sliders")
    pd.testing.assert_frame_equal(default, again)


def _all_columns(table):
    from zembra import _frames
    return _frames.ALL_COLUMNS[table]


def test_metadata_is_each_files_members_and_counts(corpus):
    objects, metadata, files = zembra.read_hit_objects(corpus, threads=2, with_metadata=True, with_files=True)
    assert list(metadata.columns) == list(zembra.METADATA_COLUMNS)
    assert list(files.columns) == list(zembra.FILES_COLUMNS)
    pd.testing.assert_frame_equal(metadata, zembra.read_metadata(corpus, threads=1))
    for row, path in zip(metadata.itertuples(index=False), corpus):
        m = zembra.parse_file(path)
        assert (row.path, row.title, row.version, row.circle_size, row.beatmap_id) == (
            str(path), m.title, m.version, m.circle_size, m.beatmap_id)
        assert (row.hit_objects, row.sliders, row.holds, row.timing_points, row.bytes) == (
            len(m.hit_objects), len(m.sliders), int((m.kinds == 3).sum()), len(m.timing_points), len(m.input))
    assert files["file"].tolist() == list(range(len(corpus))) and files["header"].all()
    assert files["error"].isna().all() and (files["bytes"] == metadata["bytes"]).all()
    counts = objects.groupby("file").size()
    assert (counts.to_numpy() == metadata["hit_objects"].to_numpy()).all()


def test_paths_globs_directories_and_names(corpus, tmp_path):
    directory = corpus[0].parent
    by_glob = zembra.read_metadata(str(directory / "map-*.txt"))
    assert by_glob["path"].tolist() == [str(p) for p in corpus if p.name.startswith("map-")]
    assert len(zembra.read_metadata(directory)) == len(list(directory.iterdir()))
    assert zembra.read_metadata(directory, name=["extra-*", "*-0001.txt"])["path"].map(
        os.path.basename).tolist() == ["extra-mode3.txt", "extra-v128.txt", "map-0001.txt"]
    # A file named twice is read twice, under two ids.
    twice = [corpus[0], corpus[1], corpus[0]]
    frame = zembra.read_hit_objects(twice, columns=["time"], threads=2)
    single = zembra.read_hit_objects(corpus[:1], columns=["time"])
    assert frame[frame.file == 2]["time"].tolist() == single["time"].tolist()
    assert zembra.read_metadata(twice)["path"].tolist() == [str(p) for p in twice]


def test_a_song_folder_of_maps_noise_and_trouble(corpus, tmp_path):
    """Beatmaps beside audio-like bytes, a FIFO, a link loop, a file that
    cannot be read and a missing one: the walk takes regular files only,
    and each policy says what happens to the ones that cannot be read."""
    folder = tmp_path / "song"
    (folder / "sub").mkdir(parents=True)
    maps = [folder / "a.txt", folder / "sub" / "b.txt"]
    for target, source in zip(maps, corpus):
        target.write_bytes(source.read_bytes())
    (folder / "audio.bin").write_bytes(bytes(range(256)) * 64)
    os.mkfifo(folder / "pipe")
    os.symlink("loop", folder / "loop")
    locked = folder / "locked.txt"
    locked.write_bytes(corpus[2].read_bytes())
    locked.chmod(0)
    readable = os.access(locked, os.R_OK)  # root reads it anyway
    inputs = [folder, tmp_path / "missing.txt"]
    expected = per_file_tables(maps, "hit_objects", None)

    frame, files = zembra.read_table(inputs, "hit_objects", require_header=True, on_error="record",
                                     with_files=True)
    names = [os.path.relpath(p, folder) if p.startswith(str(folder)) else "missing" for p in files.path]
    assert names == ["a.txt", "audio.bin", "locked.txt", "loop", "sub/b.txt", "missing"]
    errors = dict(zip(names, files.error))
    assert "Too many levels of symbolic links" in errors["loop"] and "missing.txt" in errors["missing"]
    assert (errors["locked.txt"] is None) == readable
    assert files.header.tolist() == [True, False, readable, False, True, False]
    ids = files.file[files.path.isin([str(p) for p in maps])].tolist()
    pd.testing.assert_frame_equal(frame[frame.file.isin(ids)].reset_index(drop=True),
                                  expected.assign(file=expected.file.map(dict(enumerate(ids))).astype(np.int32)))
    assert set(frame.file) <= set(ids) | ({2} if readable else set())

    with pytest.warns(zembra.ReadWarning, match="could not be read and were left out"):
        skipped = zembra.read_table(inputs, "hit_objects", require_header=True)
    pd.testing.assert_frame_equal(skipped, frame)
    with pytest.raises(OSError, match="Too many levels of symbolic links"):
        zembra.read_table(inputs, "hit_objects", on_error="raise")
    with pytest.raises(FileNotFoundError, match="missing.txt"):
        zembra.read_metadata([maps[0], tmp_path / "missing.txt"], on_error="raise")
    # Without the header rule every readable file is a row of the files,
    # the noise an empty map.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zembra.ReadWarning)
        metadata = zembra.read_metadata(folder)
    assert (metadata.path.map(os.path.basename) == "audio.bin").sum() == 1


@pytest.mark.parametrize("call, error, message", [
    (lambda p: zembra.read_hit_objects(p, columns=["time", "colour"]), ValueError, "unknown column 'colour'"),
    (lambda p: zembra.read_hit_objects(p, columns=[3]), TypeError, "must be a str"),
    (lambda p: zembra.read_hit_objects(p, threads=0), ValueError, "threads must be a positive int"),
    (lambda p: zembra.read_table(p, "objects"), ValueError, "unknown table 'objects'"),
    (lambda p: zembra.read_table(p, "breaks", on_error="ignore"), ValueError, "on_error must be one of"),
    (lambda p: zembra.read_metadata("nothing/*.txt", on_error="raise"), OSError, "no file matches"),
    (lambda p: zembra.read_metadata(p, name=3), TypeError, "glob pattern"),
    (lambda p: zembra.read_metadata(42), TypeError, "not int"),
    (lambda p: zembra.read_metadata([p[0], None]), TypeError, "not NoneType"),
])
def test_bad_arguments(corpus, call, error, message):
    with pytest.raises(error, match=message):
        call(corpus[:2])
