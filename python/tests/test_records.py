"""The NumPy dtypes and ctypes mirrors against the layout the C compiler gives
the public header's records, as the build's layout table program prints it
(tests/layout/layout_table.c, which every binding's layout check reads)."""

import ctypes
import os
import subprocess

import pytest

import zembra
from zembra import _layout as L
from zembra import _library

from conftest import BUILD_DIR

MIRRORS = {"StrView": L.StrView, "OutArray": L.OutArray, "BreakPeriod": L.BreakPeriod,
           "TimingPoint": L.TimingPoint, "HitObject": L.HitObject, "Slider": L.Slider,
           "PathSegment": L.PathSegment, "PathPoint": L.PathPoint, "EngineInterface": L.EngineInterface,
           "ZembraCapacities": L.ZembraCapacities, "Beatmap": L.BeatmapRecord}

# The class of a member's C type, as the table prints it, and the ctypes
# types that match it.
SCALAR_KINDS = {"char": ctypes.c_char, "uint8": ctypes.c_uint8, "int32": ctypes.c_int32,
                "uint32": ctypes.c_uint32, "int64": ctypes.c_int64, "uint64": ctypes.c_uint64,
                "float32": ctypes.c_float, "float64": ctypes.c_double}


def kind_matches(kind, ctype):
    if kind in SCALAR_KINDS:
        return ctype is SCALAR_KINDS[kind]
    if kind == "pointer":
        return ctype in (ctypes.c_void_p, ctypes.c_char_p)
    if kind == "bytes":
        return issubclass(ctype, ctypes.Array) and ctype._type_ is ctypes.c_uint8
    if kind == "StrView":
        return ctype is L.StrView
    return kind == "struct" and issubclass(ctype, ctypes.Structure)


def layout_table():
    """structs {name: (size, [(member, offset, size, kind)])}, element sizes
    {array: size} and aliases {name: (size, kind)}."""
    program = os.environ.get("ZEMBRA_LAYOUT_TABLE") or str(BUILD_DIR / "zembra_layout_table")
    if not os.path.exists(program):
        pytest.skip(f"{program} is not built (it is built with the tests)")
    structs, elements, aliases = {}, {}, {}
    for line in subprocess.run([program], check=True, capture_output=True, text=True).stdout.splitlines():
        tag, *f = line.split()
        if tag == "struct":
            structs[f[0]] = (int(f[1]), [])
        elif tag == "field":
            structs[f[0]][1].append((f[1], int(f[2]), int(f[3]), f[4]))
        elif tag == "element":
            elements[f[1]] = int(f[2])
        elif tag == "alias":
            aliases[f[0]] = (int(f[1]), f[2])
    return structs, elements, aliases


def test_mirrors_have_the_members_offsets_sizes_and_kinds_of_the_c_records():
    structs, _, _ = layout_table()
    assert set(structs) == set(MIRRORS), "a record without a mirror here, or a mirror of no record"
    for name, (size, members) in structs.items():
        mirror = MIRRORS[name]
        assert ctypes.sizeof(mirror) == size, name
        assert [m for m, _, _, _ in members] == [m for m, _ in mirror._fields_], name
        types = dict(mirror._fields_)
        for member, offset, member_size, kind in members:
            field = getattr(mirror, member)
            assert (field.offset, field.size) == (offset, member_size), f"{name}.{member}"
            assert kind_matches(kind, types[member]), f"{name}.{member} is {kind} in C"


def test_dtypes_have_the_element_sizes_of_the_c_arrays():
    _, elements, aliases = layout_table()
    assert {c_name: zembra.DTYPES[name].itemsize for c_name, name, _ in L.ARRAYS} == elements
    assert aliases["ComboColour"] == (zembra.DTYPES["combo_colours"].itemsize, "uint32")
    assert aliases["SectionMask"] == (ctypes.sizeof(ctypes.c_uint32), "uint32")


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
