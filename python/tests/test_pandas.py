"""pandas: frames of one result and the many-file readers."""

import numpy as np
import pandas as pd
import pytest

import zembra
from zembra import _tables

from conftest import SEEDS


def test_frames_have_readable_columns_and_categorical_kinds():
    path = next(p for p in SEEDS if "v128" in p.name)
    m = zembra.parse_file(path)
    frames = m.frames()
    assert list(frames) == list(m.ARRAY_NAMES)
    objects = frames["hit_objects"]
    assert list(objects.columns) == ["x", "y", "type", "hit_sound", "time", "end_time", "kind", "slider_index",
                                     "new_combo", "combo_skip", "hit_sample_offset", "hit_sample_size"]
    assert objects["kind"].dtype == pd.CategoricalDtype(["circle", "slider", "spinner", "hold"])
    assert (objects["kind"].cat.codes.to_numpy() == m.kinds).all()
    assert objects["new_combo"].dtype == bool and objects["x"].dtype == np.float32
    assert (objects["hit_sample_offset"].to_numpy() == m.text_offsets("hit_sample")).all()
    sliders = frames["sliders"]
    assert sliders["curve_type"].tolist() == [c.decode() for c in m.sliders["curve_type"].tolist()]
    assert {"edge_sounds_offset", "edge_sets_size", "length"} <= set(sliders.columns)
    # Each point and segment row knows its slider.
    for name, part in (("path_points", "points"), ("path_segments", "segments")):
        rows = frames[name].groupby("slider").size()
        for i in range(len(m.sliders)):
            assert rows.get(i, 0) == len(getattr(m.slider_points(i), part))
    assert frames["path_segments"]["type"].dtype == pd.CategoricalDtype(["B", "C", "L", "P"])

    colours = zembra.parse(b"[Colours]\nCombo1: 255,128,0\nCombo2 : 1,2,3\n").frames()["combo_colours"]
    assert colours.to_dict("list") == {"colour": [0xFF8000, 0x010203], "red": [255, 1], "green": [128, 2],
                                       "blue": [0, 3]}


def per_file_expectation(paths, columns):
    """The frame read_hit_objects should give, built file by file from
    single parses the plain pandas way."""
    parts = []
    for path in paths:
        m = zembra.parse_file(path)
        o = m.hit_objects
        slider = np.where(o["slider_index"] >= 0, o["slider_index"], 0)
        has = o["slider_index"] >= 0
        pick = (lambda f, fill: np.where(has, m.sliders[f][slider], fill)) if len(m.sliders) else (
            lambda f, fill: np.full(len(o), fill))
        data = {"file": [str(path)] * len(o), "x": o["x"], "y": o["y"], "time": o["time"],
                "end_time": o["end_time"], "kind": pd.Categorical.from_codes(m.kinds, zembra.KIND_NAMES),
                "type": o["type"], "hit_sound": o["hit_sound"], "new_combo": o["new_combo"] == 1,
                "combo_skip": o["combo_skip"], "slider_index": o["slider_index"],
                "curve_type": [c.decode() if c else None for c in pick("curve_type", b"").tolist()],
                "slides": pick("slides", 0).astype(np.int32), "length": pick("length", np.nan),
                "point_count": pick("point_count", 0).astype(np.uint32),
                "segment_count": pick("segment_count", 0).astype(np.uint32), "hit_sample": m.texts("hit_sample")}
        parts.append(pd.DataFrame({c: data[c] for c in ["file"] + columns}))
    frame = pd.concat(parts, ignore_index=True)
    frame["file"] = pd.Categorical(frame["file"], categories=[str(p) for p in paths])
    for c in ("kind", "curve_type"):
        if c in columns:
            frame[c] = frame[c].astype(_tables._KIND_DTYPE if c == "kind" else _tables._CURVE_DTYPE)
    return frame


def test_read_hit_objects_is_the_per_file_parses_on_any_thread_count(corpus, tmp_path, monkeypatch):
    # Every frame here is small: build even these on the threads.
    monkeypatch.setattr(_tables, "_PARALLEL_FRAME_ROWS", 0)
    (tmp_path / "empty.txt").write_bytes(b"")
    paths = corpus[:12] + [tmp_path / "empty.txt"] + corpus[12:] + [
        p for p in SEEDS if "v128" in p.name or "holds" in p.name]
    every = list(zembra.HIT_OBJECT_COLUMNS)
    expected = per_file_expectation(paths, every)
    frames = []
    # With the text column each file's result is kept a moment; without,
    # only its arrays are copied out.
    for columns in (every, every[:-1]):
        for threads in (1, 3):
            frame = zembra.read_hit_objects(paths, columns=columns, threads=threads)
            pd.testing.assert_frame_equal(frame, expected[["file"] + columns])
            frames.append(frame)
    default = zembra.read_hit_objects([str(p) for p in paths])
    assert list(default.columns) == ["file"] + list(zembra.HIT_OBJECT_COLUMNS[:10])
    pd.testing.assert_frame_equal(default, expected[default.columns])
    assert default.attrs == {"engine_variant": "avx2", "engine_library": zembra.load_engine().library}
    # The memory the files' copies pass through is used again by the next
    # read: no frame may hold on to it.
    for frame in frames:
        pd.testing.assert_frame_equal(frame, expected[frame.columns])


def test_the_frame_is_the_same_without_pandas_internals(corpus, monkeypatch):
    columns = ["x", "time", "kind", "length", "new_combo", "curve_type", "y"]
    fast = zembra.read_hit_objects(corpus[:5], columns=columns)
    # The plain columns are views of the gathered records: no field was
    # copied out of them.
    x, y, time, new_combo = (fast[c].to_numpy() for c in ("x", "y", "time", "new_combo"))
    assert np.may_share_memory(x, y) and np.may_share_memory(x, time) and np.may_share_memory(x, new_combo)

    def refuse(*args, **kwargs):
        raise TypeError("changed")

    monkeypatch.setattr("pandas.core.internals.api.make_block", refuse)
    pd.testing.assert_frame_equal(zembra.read_hit_objects(corpus[:5], columns=columns), fast)


def test_metadata_is_each_files_members_and_counts(corpus):
    objects, metadata = zembra.read_hit_objects(corpus, threads=2, with_metadata=True)
    assert list(metadata.columns) == list(zembra.METADATA_COLUMNS)
    pd.testing.assert_frame_equal(metadata, zembra.read_metadata(corpus, threads=1))
    for row, path in zip(metadata.itertuples(index=False), corpus):
        m = zembra.parse_file(path)
        assert (row.file, row.title, row.version, row.circle_size, row.beatmap_id) == (
            str(path), m.title, m.version, m.circle_size, m.beatmap_id)
        assert (row.hit_objects, row.sliders, row.holds, row.timing_points, row.bytes) == (
            len(m.hit_objects), len(m.sliders), int((m.kinds == 3).sum()), len(m.timing_points), len(m.input))
    counts = objects.groupby("file").size()
    assert (counts.to_numpy() == metadata["hit_objects"].to_numpy()).all()


def test_paths_globs_and_directories(corpus, tmp_path):
    directory = corpus[0].parent
    by_glob = zembra.read_metadata(str(directory / "map-*.txt"))
    assert by_glob["file"].tolist() == [str(p) for p in corpus if p.name.startswith("map-")]
    assert len(zembra.read_metadata(directory)) == len(list(directory.iterdir()))
    # A file named twice (here once by a glob, once by name) is read twice
    # and is one category of the file column.
    twice = [corpus[0], corpus[1], corpus[0]]
    frame = zembra.read_hit_objects(twice, columns=["time"], threads=2)
    assert frame["file"].cat.categories.tolist() == [str(corpus[0]), str(corpus[1])]
    single = zembra.read_hit_objects(corpus[:2], columns=["time"])
    first = single[single["file"] == str(corpus[0])]
    assert frame["time"].tolist() == single["time"].tolist() + first["time"].tolist()
    assert zembra.read_metadata(twice)["file"].tolist() == [str(p) for p in twice]
    empty = zembra.read_hit_objects([], columns=["time", "kind"])
    assert len(empty) == 0 and list(empty.dtypes) == [pd.CategoricalDtype([]), np.float64, _tables._KIND_DTYPE]


@pytest.mark.parametrize("call, error, message", [
    (lambda p: zembra.read_hit_objects(p, columns=["time", "colour"]), ValueError, "unknown column 'colour'"),
    (lambda p: zembra.read_hit_objects(p, columns=[3]), TypeError, "must be a str"),
    (lambda p: zembra.read_hit_objects(p, threads=0), ValueError, "threads must be a positive int"),
    (lambda p: zembra.read_hit_objects(p + ["missing.txt"]), FileNotFoundError, "missing.txt"),
    (lambda p: zembra.read_metadata("nothing/*.txt"), FileNotFoundError, "no file matches"),
    (lambda p: zembra.read_metadata(42), TypeError, "not int"),
    (lambda p: zembra.read_metadata([p[0], None]), TypeError, "not NoneType"),
])
def test_bad_arguments(corpus, call, error, message):
    with pytest.raises(error, match=message):
        call(corpus[:2])
