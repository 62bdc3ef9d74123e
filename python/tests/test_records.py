"""The NumPy dtypes and ctypes mirrors against the layout the C header pins."""

import ctypes
import re

import pytest

import zembra
from zembra import _layout as L
from zembra import _library

from conftest import REPOSITORY

MIRRORS = {"StrView": L.StrView, "BreakPeriod": L.BreakPeriod, "TimingPoint": L.TimingPoint,
           "HitObject": L.HitObject, "Slider": L.Slider, "PathSegment": L.PathSegment, "PathPoint": L.PathPoint,
           "EngineInterface": L.EngineInterface, "Beatmap": L.Beatmap}


def header_pins():
    text = (REPOSITORY / "include" / "zembra_engine.h").read_text()
    offsets = re.findall(r"ZEMBRA_AT\(Zembra(\w+), (\w+), (\d+)\)", text)
    sizes = re.findall(r"sizeof\(Zembra(\w+)\) == (\d+)", text)
    assert len(offsets) > 80 and len(sizes) >= 9, "the header's pins moved: update this reader"
    return [(t, m, int(o)) for t, m, o in offsets], [(t, int(s)) for t, s in sizes]


def test_mirrors_have_the_offsets_and_sizes_the_header_pins():
    offsets, sizes = header_pins()
    for record, member, offset in offsets:
        assert getattr(MIRRORS[record], member).offset == offset, f"{record}.{member}"
    for record, size in sizes:
        if record in MIRRORS:
            assert ctypes.sizeof(MIRRORS[record]) == size, record
        elif record == "ComboColour":
            assert zembra.DTYPES["combo_colours"].itemsize == size
    # Every member of Beatmap is pinned, so its whole layout was checked.
    assert {m for r, m, _ in offsets if r == "Beatmap"} == {name for name, _ in L.Beatmap._fields_}


def test_dtypes_are_the_records_field_for_field():
    records = {name: element for _, name, element in L.ARRAYS}
    for name, dtype in zembra.DTYPES.items():
        element = records[name]
        assert dtype.itemsize == ctypes.sizeof(element), name
        if dtype.names is None:
            continue
        for c_name, ctype in element._fields_:
            field = L._snake(c_name)
            offset = getattr(element, c_name).offset
            if c_name.startswith("Padding"):
                assert field not in dtype.names
            elif ctype is L.StrView:
                assert dtype.fields[field + "_data"][1:] == (offset,)
                assert dtype.fields[field + "_size"][1:] == (offset + 8,)
            else:
                assert dtype.fields[field][1:] == (offset,), f"{name}.{field}"
                assert dtype.fields[field][0].itemsize == ctypes.sizeof(ctype), f"{name}.{field}"


class HelperWithOtherRecords:
    """The helper's functions, except that its hit objects are 8 bytes longer,
    as a helper built against another header would be."""

    def __init__(self, real):
        self.real = real
        self.zembra_set_defaults = real.zembra_set_defaults

    def zembra_capacity_bytes(self, capacities):
        size = self.real.zembra_capacity_bytes(capacities)
        return size + 8 * capacities.HitObjects


def test_a_helper_with_other_record_sizes_is_refused():
    helper = _library.find_helper()
    _library._check_helper_layouts(helper.held, helper.path)  # the real one passes
    with pytest.raises(zembra.LibraryNotFoundError, match="HitObjects element is 64 bytes there, 56 here"):
        _library._check_helper_layouts(HelperWithOtherRecords(helper.held), "other")


def test_arrays_are_views_of_the_memory_the_engine_wrote():
    m = zembra.parse(b"[HitObjects]\n1,2,3,1,0\n4,5,6,2,0,L|7:8,1,9\n")
    for name in m.ARRAY_NAMES:
        array = getattr(m, name)
        assert array.dtype == zembra.DTYPES[name]
        assert not array.flags.writeable and not array.flags.owndata
    # One block that the engine wrote into holds them all: nothing was copied out.
    assert len({id(getattr(m, name).base) for name in m.ARRAY_NAMES}) == 1
