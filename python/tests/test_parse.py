"""zembra.parse against zembra-dump's JSON, and its arguments."""

import concurrent.futures
import ctypes
import gc
import io
import pathlib
import pickle

import numpy as np
import pytest

import zembra
from zembra import _layout as L

from conftest import EXAMPLE, SEEDS
from expect import assert_same_json, dump_json

# The format's first line, taken from the bundled example so that tests can
# write files of any version.
HEADER = EXAMPLE.read_bytes().split(b"\n", 1)[0].rstrip(b"\r0123456789")


def test_to_dict_is_the_tools_json_on_every_test_file(dump_tool, test_files):
    kinds = set()
    for path in test_files:
        m = zembra.parse_file(path)
        assert_same_json(m.to_dict(), dump_json(dump_tool, path), where=path.name)
        kinds.update(m.kinds.tolist())
        assert m.path == str(path)
    # The files hold every kind of object, v128 segments among them.
    assert kinds == {0, 1, 2, 3}


def test_attributes_are_the_members_with_their_types(dump_tool, test_files):
    expected_type = {L.c_f64: float}
    for path in test_files[:6] + test_files[-2:]:
        m = zembra.parse_file(path)
        theirs = dump_json(dump_tool, path)
        for c_name, name, ctype in L.SCALARS:
            if name is None:
                continue
            value = getattr(m, name)
            if ctype is L.StrView:
                assert value is None or type(value) is str, name
            else:
                assert type(value) is expected_type.get(ctype, int), name
            assert_same_json(m.to_dict()[c_name], theirs[c_name], f"{path.name}.{name}")
        for c_name, name in L.COUNTERS:
            assert type(getattr(m, name)) is int and getattr(m, name) == theirs[c_name]
        for c_name, name, _ in L.ARRAYS:
            assert len(getattr(m, name)) == len(theirs[c_name]), name
        with pytest.raises(AttributeError):
            m.title = "changed"


def test_sections_limit_what_is_read_as_in_the_tool(dump_tool, corpus):
    path = corpus[0]
    for sections, names in [("Metadata,HitObjects", "Metadata,HitObjects"),
                            ({"TimingPoints", "Difficulty"}, "TimingPoints,Difficulty"),
                            (["Events"], "Events"), ("Unknown", "Unknown")]:
        m = zembra.parse(path, sections=sections)
        assert_same_json(m.to_dict(), dump_json(dump_tool, path, "--sections", names), f"{names}")


def test_text_that_is_not_utf8_reads_as_the_tool_writes_it(dump_tool, tmp_path):
    # A valid two-byte sequence, a lone continuation byte, a truncated
    # three-byte sequence (one U+FFFD), a surrogate's encoding and an
    # overlong '/' (one U+FFFD per byte).
    title = b"Caf\xc3\xa9 \x80 \xe2\x82 \xed\xa0\x80 \xc0\xaf!"
    data = (b"[Metadata]\nTitle:" + title + b"\nVersion:ok\n[HitObjects]\n"
            b"1,2,3,1,0,0:0:0:0:\xff.wav\n4,5,6,2,0,L|7:8,1,9,2|\xfe,0:0|0:0,0:0:0:0:\n")
    path = tmp_path / "latin.txt"
    path.write_bytes(data)
    m = zembra.parse(data)
    assert m.title == "Café \ufffd \ufffd \ufffd\ufffd\ufffd \ufffd\ufffd!"
    assert m.raw("title") == title and m.raw("tags") is None and m.tags is None
    assert m.hit_sample(0) == "0:0:0:0:\ufffd.wav" and m.hit_sample(0, raw=True) == b"0:0:0:0:\xff.wav"
    assert m.edge_sounds(0) == "2|\ufffd" and m.edge_sets(0, raw=True) == b"0:0|0:0"
    assert m.to_dict()["Title"] == m.title
    assert_same_json(m.to_dict(), dump_json(dump_tool, path))


def test_element_text_per_element_and_in_bulk(corpus):
    m = next(m for m in map(zembra.parse_file, corpus) if (m.hit_objects["hit_sample_data"] == 0).any()
             and (m.hit_objects["hit_sample_data"] != 0).any() and len(m.sliders))
    for field, array, one in [("hit_sample", m.hit_objects, m.hit_sample), ("edge_sounds", m.sliders, m.edge_sounds),
                              ("edge_sets", m.sliders, m.edge_sets)]:
        offsets = m.text_offsets(field)
        assert offsets.dtype == np.int64 and len(offsets) == len(array)
        assert ((offsets == -1) == (array[field + "_data"] == 0)).all()
        texts = m.texts(field)
        for i, (start, size) in enumerate(zip(offsets.tolist(), array[field + "_size"].tolist())):
            expected = None if start < 0 else bytes(m.input[start:start + size]).decode()
            assert one(i) == texts[i] == expected
    with pytest.raises(ValueError, match="unknown text field"):
        m.text_offsets("title")
    with pytest.raises(ValueError, match="not a text member"):
        m.raw("hit_sample")


def test_slider_points_and_kinds(dump_tool):
    path = next(p for p in SEEDS if "v128" in p.name)
    m = zembra.parse_file(path)
    theirs = dump_json(dump_tool, path)
    assert len(m.sliders) == len(theirs["Sliders"]) > 3
    for i, slider in enumerate(theirs["Sliders"]):
        points, segments = m.slider_points(i)
        assert [{"X": x, "Y": y} for x, y in points.tolist()] == [
            {"X": float(np.float32(p["X"])), "Y": float(np.float32(p["Y"]))} for p in slider["Points"]]
        assert segments["type"].tolist() == [s["Type"].encode() for s in slider["Segments"]]
        assert segments["point_count"].tolist() == [s["PointCount"] for s in slider["Segments"]]
    with pytest.raises(IndexError):
        m.slider_points(len(m.sliders))
    # The first of circle, slider, spinner and hold whose bit is set.
    types = [1, 2, 3, 8, 10, 12, 128, 136, 5 + 16 * 3, 16, 256 + 2]
    assert zembra.object_kinds(types).tolist() == [0, 1, 0, 2, 1, 2, 3, 2, 0, -1, 1]
    assert (m.kinds == zembra.object_kinds([o["Type"] for o in theirs["HitObjects"]])).all()
    assert zembra.ObjectKind.SLIDER == 1 and zembra.KIND_NAMES[zembra.ObjectKind.HOLD] == "hold"


def closed_file():
    f = io.BytesIO(b"")
    f.close()
    return f


def test_every_kind_of_input_gives_the_same_result(tmp_path):
    data = EXAMPLE.read_bytes()
    expected = zembra.parse(data).to_dict()
    with open(EXAMPLE, "rb") as f:
        from_file = zembra.parse(f)
    for value in [bytearray(data), memoryview(data), str(EXAMPLE), EXAMPLE, np.frombuffer(data, np.uint8)]:
        assert zembra.parse(value).to_dict() == expected, type(value)
    assert from_file.to_dict() == expected and from_file.path == str(EXAMPLE)
    assert zembra.parse_file(str(EXAMPLE).encode()).to_dict() == expected


def test_the_result_keeps_its_input():
    # bytes are used in place and kept; a bytearray is copied, so changing
    # or resizing it afterwards cannot reach the result's text.
    m = zembra.parse(b"[Metadata]\nTitle:" + b"Ab" * 3 + b"\n")
    buffer = bytearray(b"[Metadata]\nTitle:Original\n")
    n = zembra.parse(buffer)
    buffer[17:25] = b"Replaced"
    buffer.extend(b"x" * 1_000_000)
    gc.collect()
    assert m.title == "AbAbAb" and n.raw("title") == b"Original"
    assert pickle.loads(pickle.dumps(n)).to_dict() == n.to_dict()


def test_arrays_and_input_outlive_the_result_and_memory_is_freed(corpus):
    # A file's result lives in memory the helper allocated: views keep it,
    # and it goes with the last of them.
    def resident():
        with open("/proc/self/statm") as f:
            return int(f.read().split()[1]) * 4096
    m = zembra.parse_file(corpus[0])
    expected = (m.hit_objects.copy(), bytes(m.input))
    objects, data = m.hit_objects, m.input
    del m
    gc.collect()
    assert (objects == expected[0]).all() and bytes(data) == expected[1]
    before = resident()
    for _ in range(400):
        zembra.parse_file(corpus[0]).hit_objects
    assert resident() - before < 20 * len(expected[1])


@pytest.mark.parametrize("call, error, message", [
    (lambda: zembra.parse(42), TypeError, "not int"),
    (lambda: zembra.parse(None), TypeError, "not NoneType"),
    (lambda: zembra.parse("[General]\nMode: 1\n"), TypeError, "pass bytes"),
    (lambda: zembra.parse("no/such/file.txt"), FileNotFoundError, "no/such/file.txt"),
    (lambda: zembra.parse_file(pathlib.Path("no-such-file.txt")), FileNotFoundError, "no-such-file"),
    (lambda: zembra.parse_file(3.5), TypeError, "not float"),
    (lambda: zembra.parse(closed_file()), ValueError, "closed file"),
    (lambda: zembra.parse(io.StringIO("[General]\n")), TypeError, "binary mode"),
    (lambda: zembra.parse(b"", sections="Hitobjects"), ValueError, "unknown section name 'Hitobjects'"),
    (lambda: zembra.parse(b"", sections={"General", "Colors"}), ValueError, "'Colors'"),
    (lambda: zembra.parse(b"", sections=8), TypeError, "not int"),
    (lambda: zembra.parse(b"", sections=["General", 3]), TypeError, "must be a str"),
    (lambda: zembra.parse(b"", library=17), TypeError, "library must be a path"),
])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_empty_input_gives_the_defaults():
    m = zembra.parse(b"")
    assert (m.format_version, m.preview_time, m.sample_volume, m.beatmap_id) == (14, -1, 100, -1)
    assert (m.stack_leniency, m.slider_multiplier, m.approach_rate) == (0.7, 1.4, 5.0)
    assert m.title is None and all(len(getattr(m, name)) == 0 for name in m.ARRAY_NAMES if name != "velocity_presets")


def test_many_threads_at_once_give_what_one_thread_gives(corpus):
    data = [p.read_bytes() for p in corpus] * 4
    expected = [zembra.parse(d) for d in data]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        results = list(pool.map(zembra.parse, data))
    for a, b in zip(results, expected):
        assert a.to_dict() == b.to_dict()
        assert (a.text_offsets("hit_sample") == b.text_offsets("hit_sample")).all()


def test_the_engine_runs_without_the_gil():
    # ctypes releases the GIL around a call unless the function is declared
    # with the Python API flag (PyDLL, PYFUNCTYPE): the long calls must not be.
    engine = zembra.load_engine()
    for long_call in (engine._parse_fn, engine._size_arrays, engine._parse_file):
        assert not long_call._flags_ & ctypes._FUNCFLAG_PYTHONAPI
