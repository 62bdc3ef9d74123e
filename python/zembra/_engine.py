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
_ARRAYS = {name: (c_name, L.DTYPES[name]) for c_name, name, _ in L.ARRAYS}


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
    one. ``library`` is the path of the engine library that was loaded,
    ``variant`` which one it is (``"avx2"``, or ``"baseline"`` for the library
    that runs on any x86-64 processor), and ``helper`` the path of the host
    helper.
    """

    def __init__(self):
        raise TypeError("use zembra.load_engine() to get an Engine")

    @classmethod
    def _load(cls, library):
        helper = _library.find_helper(library)
        handle, interface, path, variant = _library.open_engine(helper, library)
        self = object.__new__(cls)
        self._handle = handle
        self._parse_fn = L.ParseFn(interface.parse)
        self._request = None if library is None else os.path.abspath(library)
        self.library = path
        self.variant = variant
        self.helper = helper.path
        lib, held = helper.lib, helper.held
        self._size_arrays = lib.zembra_size_arrays
        self._parse_file = lib.zembra_parse_file
        self._capacity_bytes = held.zembra_capacity_bytes
        self._attach_arrays = held.zembra_attach_arrays
        self._result_beatmap = held.zembra_result_beatmap
        self._result_input = held.zembra_result_input
        self._result_capacities = held.zembra_result_capacities
        self._result_free = held.zembra_result_free
        self._defaults = helper.defaults
        self._masks = {}
        return self

    def __repr__(self):
        return f"<zembra.Engine {self.variant} {self.library!r}>"

    def __reduce__(self):
        # Pickles as the request, not as the library it resolved to: the
        # default engine (None) is chosen again by the processor on the
        # other side, which may lack the AVX2 this one has.
        return (_library.load_engine, (self._request,))

    def parse(self, data, sections="all"):
        """Parse ``data`` (see :func:`zembra.parse`) with this engine."""
        if isinstance(data, (str, os.PathLike)):
            return self.parse_file(data, sections)
        raw, path = read_input(data)
        return self._parse_bytes(raw, section_mask(sections), path)

    def parse_file(self, path, sections="all"):
        """Parse the file at ``path`` (see :func:`zembra.parse_file`)."""
        if not isinstance(path, (str, bytes, os.PathLike)):
            raise TypeError(f"parse_file() takes a path (str or os.PathLike), not {type(path).__name__}")
        path = os.fsdecode(os.fspath(path))
        if "\n" in path or "\0" in path:
            raise TypeError("a str is taken as a path, and this one holds line breaks or NUL bytes: "
                            "to parse text, pass bytes (text.encode())")
        return self._parse_path(path, section_mask(sections))

    def _mask_value(self, mask):
        value = self._masks.get(mask)
        if value is None:
            value = self._masks.setdefault(mask, ctypes.c_uint32(mask))
        return value

    def _parse_bytes(self, data, mask, path=None):
        # Two calls run without the GIL, the sizing and the parse; the rest
        # are short and keep it.
        size = len(data)
        base = ctypes.cast(data, ctypes.c_void_p).value
        capacities = L.ZembraCapacities()
        self._size_arrays(base, size, mask, capacities)
        block = np.empty(self._capacity_bytes(capacities) + 8, np.uint8)
        address = block.__array_interface__["data"][0]
        skip = -address % 8  # NumPy's blocks are 16-byte aligned; be sure anyway
        record = L.Beatmap.from_buffer_copy(self._defaults)
        self._attach_arrays(record, capacities, address + skip)
        self._parse_fn(L.StrView(base, size), record, self._mask_value(mask))
        return Beatmap._new(record, block, address, data, base, mask, path, self)

    def _parse_path(self, path, mask):
        # The helper reads, sizes, allocates and parses in one call without
        # the GIL; the result then owns that memory, and the arrays view it.
        owned = ctypes.c_void_p()
        name = _helper_path(path)
        if self._parse_file(self._handle, name, mask, ctypes.byref(owned), None, 0) != 0:
            read_file(path)  # raises the OSError that says why (FileNotFoundError, ...)
            raise OSError(f"cannot parse {path}")
        owner = _Owned(owned.value, self._result_free)
        record = L.Beatmap.from_address(self._result_beatmap(owned))
        capacities = self._result_capacities(owned).contents
        start, end = None, None
        for c_name, name, _ in L.ARRAYS:
            items = getattr(record, c_name).items
            if items:
                extent = items + getattr(capacities, c_name) * L.DTYPES[name].itemsize
                start = items if start is None else min(start, items)
                end = extent if end is None else max(end, extent)
        memory = _foreign(start or 0, (end or 0) - (start or 0), owner)
        view = self._result_input(owned)
        data = _foreign(view.data or 0, view.size, owner)
        return Beatmap._new(record, memory, start or 0, data, view.data or 0, mask, path, self, owner)

    def _parse_copies(self, path, mask, names, copy):
        """Copies of the arrays ``names`` (``"hit_objects"``, ...) of the
        file at ``path``, made by ``copy(address, size, dtype)``, the
        helper's result freed at once: what the many-file readers keep of a
        file when they need no text, with little Python work per file (it
        holds the GIL)."""
        owned = ctypes.c_void_p()
        name = _helper_path(path)
        if self._parse_file(self._handle, name, mask, ctypes.byref(owned), None, 0) != 0:
            read_file(path)  # raises the OSError that says why
            raise OSError(f"cannot parse {path}")
        try:
            record = L.Beatmap.from_address(self._result_beatmap(owned))
            copies = []
            for name in names:
                c_name, dtype = _ARRAYS[name]
                array = getattr(record, c_name)
                copies.append(copy(array.items, array.count * dtype.itemsize, dtype))
            return copies
        finally:
            self._result_free(owned)

    def _failure_message(self, path, mask):
        """The host helper's one-line message for a file it cannot parse
        (``"cannot open PATH: No such file or directory"``), as the C tools
        print it; None when the file parses."""
        owned = ctypes.c_void_p()
        message = ctypes.create_string_buffer(1024)
        name = _helper_path(path)
        if self._parse_file(self._handle, name, mask, ctypes.byref(owned), message, len(message)) == 0:
            self._result_free(owned)
            return None
        return message.value.decode(errors="surrogateescape")


def _helper_path(path):
    # The helper reads standard input for "-": a file of that name is "./-".
    return os.fsencode(os.path.join(".", path) if path == "-" else path)


class _Owned:
    """A result the helper allocated, freed when the last view of it goes."""

    __slots__ = ("_pointer", "_free")

    def __init__(self, pointer, free):
        self._pointer, self._free = pointer, free

    def __del__(self):
        self._free(self._pointer)


class _Foreign:
    # Memory NumPy may view through the array interface; the view keeps this
    # object, and so the owner, alive.
    __slots__ = ("__array_interface__", "_owner")

    def __init__(self, address, size, owner):
        self.__array_interface__ = {"data": (address, True), "shape": (size,), "typestr": "|u1", "version": 3}
        self._owner = owner


def _foreign(address, size, owner):
    """A read-only uint8 array over ``size`` bytes at ``address``."""
    if size == 0 or address == 0:
        return np.empty(0, np.uint8)
    return np.asarray(_Foreign(address, size, owner))
