"""The engine as a Python object, and the argument handling of ``parse``."""

import ctypes
import os

import numpy as np

from . import _layout as L
from . import _library
from ._result import Beatmap

__all__ = ["Engine", "SECTION_NAMES", "section_mask"]

# Section names as the tools take them, with their bits.
SECTION_NAMES = ("General", "Editor", "Metadata", "Difficulty", "Events", "TimingPoints", "Colours",
                 "HitObjects", "Unknown")
_SECTION_BITS = {name: 1 << (i + 1) for i, name in enumerate(SECTION_NAMES)}
ALL_SECTIONS = 0x3FE

_masks = {"all": ALL_SECTIONS}


def section_mask(sections):
    """The section mask for ``sections``: ``"all"``, one name, a
    comma-separated string of names, or an iterable of names.

    >>> section_mask("HitObjects") == 1 << 8
    True
    """
    if isinstance(sections, str):
        mask = _masks.get(sections)
        if mask is not None:
            return mask
        names = sections.split(",")
    elif isinstance(sections, (bytes, bytearray)) or sections is None:
        raise TypeError(f"sections must be a name, an iterable of names or 'all', not {type(sections).__name__}")
    else:
        try:
            names = list(sections)
        except TypeError:
            raise TypeError("sections must be a name, an iterable of names or 'all', "
                            f"not {type(sections).__name__}") from None
    mask = 0
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"a section name must be a str, not {type(name).__name__}")
        name = name.strip()
        if name == "all":
            mask |= ALL_SECTIONS
        elif name in _SECTION_BITS:
            mask |= _SECTION_BITS[name]
        elif name:
            raise ValueError(f"unknown section name {name!r}; the names are {', '.join(SECTION_NAMES)} and 'all'")
    if isinstance(sections, str) and len(_masks) < 256:
        _masks[sections] = mask
    return mask


def read_input(data):
    """(bytes, path or None) from what ``parse`` accepts.

    bytes are used as they are (they cannot change); a bytearray, memoryview
    or any other buffer is copied once, so that changing or resizing it
    later cannot touch a result whose text views point into it.
    """
    if isinstance(data, bytes):
        return data, None
    if isinstance(data, (str, os.PathLike)):
        path = os.fsdecode(os.fspath(data))
        if "\n" in path or "\0" in path:
            raise TypeError("a str is taken as a path, and this one holds line breaks or NUL bytes: "
                            "to parse text, pass bytes (text.encode())")
        return read_file(path), path
    if isinstance(data, (bytearray, memoryview)):
        return bytes(data), None
    if hasattr(data, "read"):
        if getattr(data, "closed", False):
            raise ValueError("cannot parse a closed file")
        content = data.read()
        if not isinstance(content, (bytes, bytearray)):
            raise TypeError("the file must be opened in binary mode ('rb'): its read() gave "
                            f"{type(content).__name__}")
        name = getattr(data, "name", None)
        return bytes(content), name if isinstance(name, str) else None
    try:
        return bytes(memoryview(data)), None
    except TypeError:
        raise TypeError("parse() takes bytes, bytearray, memoryview, a path (str or os.PathLike) or a binary "
                        f"file, not {type(data).__name__}") from None


def read_file(path):
    with open(path, "rb", buffering=0) as f:
        return f.readall()


class Engine:
    """A loaded engine library, shared by every caller of one process.

    Get one with :func:`zembra.load_engine`; ``zembra.parse`` uses the default
    one. ``library`` is the path of the engine library that was loaded, and
    ``helper`` the path of the host helper.
    """

    def __init__(self):
        raise TypeError("use zembra.load_engine() to get an Engine")

    @classmethod
    def _load(cls, library):
        helper = _library.find_helper(library)
        handle, interface, path = _library.open_engine(helper, library)
        self = object.__new__(cls)
        self._handle = handle
        self._helper = helper
        self._parse_fn = L.ParseFn(interface.parse)
        self.library = path
        self.helper = helper.path
        lib = helper.lib
        self._size_arrays = lib.zembra_size_arrays
        self._capacity_bytes = lib.zembra_capacity_bytes
        self._attach_arrays = lib.zembra_attach_arrays
        self._defaults = helper.defaults
        self._masks = {}
        return self

    def __repr__(self):
        return f"<zembra.Engine {self.library!r}>"

    def __reduce__(self):
        # Pickles as the request that loads it again in another process.
        return (_library.load_engine, (self.library,))

    def parse(self, data, sections="all"):
        """Parse ``data`` (see :func:`zembra.parse`) with this engine."""
        raw, path = read_input(data)
        return self._parse_bytes(raw, section_mask(sections), path)

    def parse_file(self, path, sections="all"):
        """Parse the file at ``path`` (see :func:`zembra.parse_file`)."""
        if not isinstance(path, (str, bytes, os.PathLike)):
            raise TypeError(f"parse_file() takes a path (str or os.PathLike), not {type(path).__name__}")
        raw, path = read_input(path if not isinstance(path, bytes) else os.fsdecode(path))
        return self._parse_bytes(raw, section_mask(sections), path)

    def _parse_bytes(self, data, mask, path=None):
        # Every step below is one C call; the two long ones, sizing and the
        # parse itself, run without the GIL.
        size = len(data)
        base = ctypes.cast(data, ctypes.c_void_p).value
        capacities = L.ZembraCapacities()
        self._size_arrays(base, size, mask, capacities)
        block = np.empty(self._capacity_bytes(capacities) + 8, np.uint8)
        address = block.__array_interface__["data"][0]
        skip = -address % 8  # NumPy's blocks are 16-byte aligned; be sure anyway
        record = L.Beatmap.from_buffer_copy(self._defaults)
        self._attach_arrays(record, capacities, address + skip)
        mask_value = self._masks.get(mask)
        if mask_value is None:
            mask_value = self._masks.setdefault(mask, ctypes.c_uint32(mask))
        self._parse_fn(L.StrView(base, size), record, mask_value)
        return Beatmap._new(record, block, address, data, base, mask, path, self.library)
