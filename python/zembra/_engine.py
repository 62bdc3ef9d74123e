"""The engine as a Python object, and the argument handling of ``parse``."""

import ctypes
import os
import threading

import numpy as np

from . import _layout as L
from . import _library
from ._result import Beatmap
from ._sections import section_mask

__all__ = ["Engine", "load_engine"]

_ARRAYS = {name: (c_name, L.DTYPES[name]) for c_name, name, _ in L.ARRAYS}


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
        self._result_has_header = held.zembra_result_has_format_header
        self._has_header = held.zembra_has_format_header
        self._write_json = lib.zembra_write_json
        self._free = lib.zembra_free
        self._defaults = helper.defaults
        self._masks = {}
        return self

    def __repr__(self):
        return f"<zembra.Engine {self.variant} {self.library!r}>"

    def __reduce__(self):
        # Pickles as the request, not as the library it resolved to: the
        # default engine (None) is chosen again by the processor on the
        # other side, which may lack the AVX2 this one has.
        return (_load_requested, (self._request,))

    def parse(self, data, sections="all"):
        """Parse ``data`` (see :func:`zembra.parse`) with this engine."""
        if isinstance(data, (str, os.PathLike)):
            if isinstance(data, str) and "\n" in data and not os.path.lexists(data):
                raise TypeError("a str is taken as a path, and no file of this name (which holds line breaks) "
                                "exists: to parse text, pass bytes (text.encode())")
            return self.parse_file(data, sections)
        raw, path = read_input(data)
        return self._parse_bytes(raw, section_mask(sections), path)

    def parse_file(self, path, sections="all"):
        """Parse the file at ``path`` (see :func:`zembra.parse_file`)."""
        if type(path) is not str:
            if not isinstance(path, (str, bytes, os.PathLike)):
                raise TypeError(f"parse_file() takes a path (str or os.PathLike), not {type(path).__name__}")
            path = os.fsdecode(os.fspath(path))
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
        record = L.BeatmapRecord.from_buffer_copy(self._defaults)
        self._attach_arrays(record, capacities, address + skip)
        self._parse_fn(L.StrView(base, size), record, self._mask_value(mask))
        return Beatmap._new(record, block, address, data, base, mask, path, self)

    def _open(self, path, mask):
        """The helper's result for the file at ``path`` (read, sized and
        parsed in one call without the GIL), or the error that says why not."""
        owned = ctypes.c_void_p()
        name = os.fsencode(path) if path != "-" else b"./-"  # the helper reads standard input for "-"
        if b"\0" in name:
            raise ValueError("a path cannot hold a NUL byte")
        if self._parse_file(self._handle, name, mask, ctypes.byref(owned), None, 0) != 0:
            # Again, for the helper's message (a failure costs the read twice).
            message = ctypes.create_string_buffer(_ERROR_SIZE)
            status = self._parse_file(self._handle, name, mask, ctypes.byref(owned), message, _ERROR_SIZE)
            if status == 0:
                return owned
            raise _failure(path, status, message.value.decode(errors="replace"))
        return owned

    def _parse_path(self, path, mask):
        # The result owns the memory the helper allocated; the arrays and
        # the input are views of it, made when first asked for.
        owned = self._open(path, mask)
        owner = _Owned(owned.value, self._result_free)
        record = L.BeatmapRecord.from_address(self._result_beatmap(owned))
        return Beatmap._new(record, None, 0, None, None, mask, path, self, owner)

    def _parse_copies(self, path, mask, names, copy):
        """(copies of the arrays ``names`` (``"hit_objects"``, ...) of the
        file at ``path``, made by ``copy(address, size, dtype)``, whether it
        has the format's header line, its size in bytes), the helper's
        result freed at once: what the many-file readers keep of a file when
        they need no text, with little Python work per file (it holds the
        GIL)."""
        owned = self._open(path, mask)
        try:
            record = L.BeatmapRecord.from_address(self._result_beatmap(owned))
            copies = []
            for name in names:
                c_name, dtype = _ARRAYS[name]
                array = getattr(record, c_name)
                copies.append(copy(array.items, array.count * dtype.itemsize, dtype))
            return copies, bool(self._result_has_header(owned)), self._result_input(owned).size
        finally:
            self._result_free(owned)

    def _failure_message(self, path, mask):
        """The host helper's one-line message for a file it cannot parse
        (``"cannot open PATH: No such file or directory"``), as the C tools
        print it; None when the file parses."""
        try:
            self._result_free(self._open(path, mask))
            return None
        except (OSError, MemoryError) as error:
            return error.zembra_message


_ERROR_SIZE = 1024  # ZEMBRA_ERROR_SIZE: every message of the helper fits
_ZEMBRA_ERROR_MEMORY = 4


def _failure(path, status, message):
    """The exception for a file the helper could not parse: the OSError that
    opening it gives (FileNotFoundError, PermissionError, ...), else one
    with the helper's message; MemoryError when memory ran out. Each keeps
    the helper's one-line message (which names the file and the cause) as
    ``zembra_message``."""
    if status == _ZEMBRA_ERROR_MEMORY:
        error = MemoryError(message)
    else:
        try:
            with open(path, "rb", buffering=0) as f:
                f.read(1)
            error = OSError(message)
        except OSError as opened:
            error = opened
    error.zembra_message = message
    return error


class _Owned:
    """A result the helper allocated, freed when the last view of it goes."""

    __slots__ = ("pointer", "_free")

    def __init__(self, pointer, free):
        self.pointer, self._free = pointer, free

    def __del__(self):
        self._free(self.pointer)


_engines = {}
_lock = threading.Lock()


def load_engine(library=None):
    """The engine for ``library`` (a path), or the default one; loaded once
    per process and shared, since the engine keeps no state between calls."""
    if library is not None:
        if not isinstance(library, (str, os.PathLike)) or not isinstance(os.fspath(library), str):
            raise TypeError(f"library must be a path (str or os.PathLike), not {type(library).__name__}")
        library = os.fspath(library)
    key = library if library is not None else ("env", os.environ.get("ZEMBRA_LIBRARY"),
                                                os.environ.get("ZEMBRA_BUILD_DIR"))
    engine = _engines.get(key)
    if engine is not None:
        return engine
    with _lock:
        engine = _engines.get(key)
        if engine is None:
            engine = Engine._load(library)
            _engines[key] = engine
    return engine


def _load_requested(library):
    # An engine or a result unpickled in another process: the library asked
    # for there, missing here, gives way to this process's default (the
    # libraries' results are the same).
    return load_engine(library if library and os.path.exists(library) else None)


def _reset_after_fork():
    # A lock held by another thread at the fork stays held in the child.
    global _lock
    _lock = threading.Lock()


os.register_at_fork(after_in_child=_reset_after_fork)
