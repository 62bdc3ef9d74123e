"""Finding and loading the host helper and the engine library.

The host helper (``libzembra_host.so.0``) sizes the arrays, gives the record
its defaults, checks the processor and loads the engine library; the engine
library's ``parse`` is then called directly through ctypes, which releases
the GIL for the length of the call.

Where the helper is looked for, in this order (the first that loads wins):

1. beside the engine library given as ``library=`` or by ``ZEMBRA_LIBRARY``;
2. the build tree named by ``ZEMBRA_BUILD_DIR``;
3. the installed location: the library directory recorded by
   ``cmake --install`` when it placed this package, ``sys.prefix/lib``, and
   the system loader's own search (``LD_LIBRARY_PATH``, the ld.so cache);
4. the build tree of the checkout this package is run from, or was
   installed from with ``pip install ./python`` (``<checkout>/build``).

The engine library is then the one given (``library=``, ``ZEMBRA_LIBRARY``),
else the helper's default beside it: the AVX2 library
(``libzembra_engine_avx2.so.0``) on a processor with AVX2, else the baseline
one (``libzembra_engine_baseline.so.0``), which runs on any x86-64 processor.
The helper checks the processor before it loads a library that needs AVX2,
so a given AVX2 library on an older processor is a plain error, not an
illegal instruction.
"""

import ctypes
import os
import sys

from . import _layout as L
from ._errors import LibraryNotFoundError, UnsupportedProcessorError
from ._version import __version__

__all__ = []  # internal module

HELPER_FILE = "libzembra_host.so." + __version__.split(".")[0]
VARIANTS = ("avx2", "baseline")

_ZEMBRA_OK, _ZEMBRA_ERROR_CPU = 0, 1


def _helper_candidates(library):
    """Where to look for the helper, in order: paths, and the bare file name
    for the system loader's own search."""
    places = []
    explicit = library if library is not None else os.environ.get("ZEMBRA_LIBRARY") or None
    if explicit is not None:
        places.append(os.path.join(os.path.dirname(os.path.abspath(explicit)), HELPER_FILE))
    build_dir = os.environ.get("ZEMBRA_BUILD_DIR")
    if build_dir:
        places.append(os.path.join(os.path.abspath(build_dir), HELPER_FILE))
    try:
        from . import _install_config  # written by cmake --install
        places.append(os.path.join(os.path.normpath(_install_config.LIBRARY_DIR), HELPER_FILE))
    except ImportError:
        pass
    for lib in ("lib", os.path.join("lib", "x86_64-linux-gnu"), "lib64"):
        places.append(os.path.join(sys.prefix, lib, HELPER_FILE))
    places.append(HELPER_FILE)  # the system loader's search
    try:
        from ._source_tree import CHECKOUT as checkout  # written by pip install from a checkout
    except ImportError:
        checkout = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    places.append(os.path.join(checkout, "build", HELPER_FILE))
    return list(dict.fromkeys(places))


def _declare(lib, signatures):
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def _signatures():
    c = ctypes
    cap_p, bm_p = c.POINTER(L.ZembraCapacities), c.POINTER(L.BeatmapRecord)
    # Calls that take a while run without the GIL (a CDLL function)...
    released = {
        "zembra_size_arrays": (None, [c.c_void_p, c.c_uint64, c.c_uint32, cap_p]),
        "zembra_parse_file": (c.c_int, [c.c_void_p, c.c_char_p, c.c_uint32, c.POINTER(c.c_void_p), c.c_char_p,
                                        c.c_size_t]),
        "zembra_engine_load": (c.c_int, [c.c_char_p, c.POINTER(c.c_void_p), c.c_char_p, c.c_size_t]),
        "zembra_cpu_supports_avx2": (c.c_int, []),
        "zembra_write_json": (c.c_int, [c.c_void_p, c.c_int, c.c_char_p, c.c_uint64, c.c_uint32,
                                        c.POINTER(c.c_void_p), c.POINTER(c.c_uint64), c.c_char_p, c.c_size_t]),
        "zembra_free": (None, [c.c_void_p]),
    }
    # ...the short ones keep it (a PyDLL function): handing the GIL to
    # another thread and waiting to get it back costs more than they take.
    held = {
        "zembra_host_version": (c.c_char_p, []),
        "zembra_capacity_bytes": (c.c_uint64, [cap_p]),
        "zembra_attach_arrays": (None, [bm_p, cap_p, c.c_void_p]),
        "zembra_set_defaults": (None, [c.c_void_p]),
        "zembra_engine_interface": (c.POINTER(L.EngineInterface), [c.c_void_p]),
        "zembra_engine_path": (c.c_char_p, [c.c_void_p]),
        "zembra_engine_variant": (c.c_char_p, [c.c_void_p]),
        "zembra_variant_library_path": (c.c_size_t, [c.c_char_p, c.c_char_p, c.c_size_t]),
        "zembra_default_library_path": (c.c_size_t, [c.c_char_p, c.c_size_t]),
        "zembra_result_beatmap": (c.c_void_p, [c.c_void_p]),
        "zembra_result_input": (L.StrView, [c.c_void_p]),
        "zembra_result_capacities": (cap_p, [c.c_void_p]),
        "zembra_result_free": (None, [c.c_void_p]),
        "zembra_result_has_format_header": (c.c_int, [c.c_void_p]),
        "zembra_section_name": (c.c_char_p, [c.c_int]),
        "zembra_has_format_header": (c.c_int, [c.c_void_p, c.c_uint64]),
    }
    return released, held


def _check_helper_layouts(helper, place):
    """The helper's own idea of the records must be ours: each element size
    from the capacity arithmetic, and the record's extent and a few members
    from the defaults it writes into a sentinel-filled buffer."""
    problems = []
    for c_name, name, _ in L.ARRAYS:
        capacities = L.ZembraCapacities()
        setattr(capacities, c_name, 1)
        size = helper.zembra_capacity_bytes(capacities)
        if size != L.DTYPES[name].itemsize:
            problems.append(f"{c_name} element is {size} bytes there, {L.DTYPES[name].itemsize} here")
    guard = 64
    buffer = (ctypes.c_uint8 * (L.BEATMAP_SIZE + guard))(*([0xA5] * (L.BEATMAP_SIZE + guard)))
    helper.zembra_set_defaults(buffer)
    record = L.BeatmapRecord.from_buffer(buffer)
    if any(b != 0xA5 for b in buffer[L.BEATMAP_SIZE:]) or buffer[L.BEATMAP_SIZE - 1] != 0:
        problems.append(f"the record is not {L.BEATMAP_SIZE} bytes there")
    if (record.FormatVersion, record.BeatmapID, record.SliderMultiplier, record.TimelineZoom) != (14, -1, 1.4, 1.0):
        problems.append("the defaults land at other offsets there")
    if problems:
        raise LibraryNotFoundError(f"{place} does not match this package's record layouts: " + "; ".join(problems))


class _Helper:
    """The loaded helper with its functions declared."""

    def __init__(self, place, path):
        released, held = _signatures()
        self.lib = _declare(ctypes.CDLL(place), released)
        self.held = _declare(ctypes.PyDLL(place), held)
        self.path = path
        _check_helper_layouts(self.held, path)
        self.version = self.held.zembra_host_version().decode()
        defaults = L.BeatmapRecord()
        self.held.zembra_set_defaults(ctypes.byref(defaults))
        self.defaults = bytes(defaults)


_helpers = {}


def find_helper(library=None):
    """Load the host helper from the first place that has one."""
    places = _helper_candidates(library)
    tried = []
    for place in places:
        if place in _helpers:
            return _helpers[place]
        if os.sep in place and not os.path.exists(place):
            tried.append((place, "no such file"))
            continue
        try:
            lib = ctypes.CDLL(place)
        except OSError as error:
            tried.append((place if os.sep in place else f"{place} (system loader)", str(error)))
            continue
        path = place
        if os.sep not in place:  # found by the system loader: name where
            try:
                path = _loaded_path(lib) or place
            except OSError:
                pass
        try:
            helper = _Helper(place, path)
        except AttributeError as error:
            # Loadable, but not the helper (another library of that name):
            # say so and look further.
            tried.append((path, f"not the host helper: {error}"))
            continue
        except LibraryNotFoundError as error:
            tried.append((path, str(error)))
            continue
        _helpers[place] = helper
        return helper
    raise LibraryNotFoundError(
        "the host helper library (" + HELPER_FILE + ") was not found. Pass library=PATH of "
        "the engine library, set ZEMBRA_LIBRARY to it, set ZEMBRA_BUILD_DIR to a build tree, "
        "or install the libraries (cmake --install).",
        tried)


def _loaded_path(lib):
    info = _DlInfo()
    dladdr = ctypes.CDLL(None).dladdr
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    address = ctypes.cast(lib.zembra_size_arrays, ctypes.c_void_p).value
    if dladdr(address, ctypes.byref(info)) and info.dli_fname:
        return os.path.abspath(info.dli_fname.decode())
    return None


class _DlInfo(ctypes.Structure):
    _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]


def variant_library_path(helper, variant):
    """Where the helper's library of ``variant`` ("avx2" or "baseline")
    lies beside it, whatever this processor runs."""
    if variant not in VARIANTS:
        raise ValueError(f"unknown engine library variant {variant!r}; the variants are {', '.join(VARIANTS)}")
    path = ctypes.create_string_buffer(4096)
    helper.held.zembra_variant_library_path(variant.encode(), path, len(path))
    return os.fsdecode(path.value)


def open_engine(helper, library):
    """Load the engine library through the helper: (handle, interface, path,
    variant), the variant being "avx2" or "baseline"."""
    lib, held = helper.lib, helper.held
    requested = library if library is not None else os.environ.get("ZEMBRA_LIBRARY") or None
    handle = ctypes.c_void_p()
    message = ctypes.create_string_buffer(1024)
    status = lib.zembra_engine_load(os.fsencode(requested) if requested else None, ctypes.byref(handle),
                                    message, len(message))
    text = message.value.decode(errors="replace")
    if status == _ZEMBRA_ERROR_CPU:
        raise UnsupportedProcessorError(text)
    if status != _ZEMBRA_OK:
        if requested is None:
            default = ctypes.create_string_buffer(4096)
            held.zembra_default_library_path(default, len(default))
            where = default.value.decode(errors="replace")
        else:
            where = requested
        raise LibraryNotFoundError("the engine library cannot be loaded: " + text,
                                   [(helper.path, "host helper, loaded"), (where, "engine library: " + text)])
    interface = held.zembra_engine_interface(handle).contents
    path = held.zembra_engine_path(handle).decode(errors="surrogateescape")
    variant = held.zembra_engine_variant(handle).decode()
    # The handle stays open for the life of the process: results never need
    # the library again, but a parse may be running on another thread.
    return handle, interface, os.path.abspath(path), variant
