"""zembra: the zembra beatmap parsing engine from Python, with NumPy, pandas and Dask.

The engine fills NumPy arrays directly (structured dtypes laid out as its C
records, see :data:`DTYPES`), so a parse creates no Python object per element.

>>> import zembra
>>> m = zembra.parse(b"[Difficulty]\\nCircleSize:4\\n"
...                  b"[HitObjects]\\n64,80,500,1,0\\n128,80,750,2,0,L|200:80,1,70\\n")
>>> m.circle_size, len(m.hit_objects), len(m.sliders)
(4.0, 2, 1)
>>> m.kinds.tolist()
[0, 1]
>>> m.frames()["hit_objects"][["time", "kind"]]
    time    kind
0  500.0  circle
1  750.0  slider

Text: decoded the standard lossy way, valid UTF-8 as its characters and each
maximal invalid subsequence as one U+FFFD, so decoding never raises; the
bytes are always at hand (``Beatmap.raw(name)``, ``raw=True``).

Tables: ``Beatmap.frames()`` builds each of the eight tables as a pandas
DataFrame when it is first asked for; :func:`read_table` reads one table of
many files (with a small integer ``file`` id per row and a frame of the
files), and :mod:`zembra.dask` the same as Dask DataFrames.

Inputs: ``bytes`` are parsed in place and kept by the result (its text views
point into them); a ``bytearray``, ``memoryview`` or other buffer is copied
once first, so that changing it later cannot change a result. A ``str`` or
``os.PathLike`` is a path: the host helper reads, sizes and parses the file
in one call without the GIL, and the result owns that memory, freed with the
last array or view of it.

The libraries: the host helper ``libzembra_host.so.0`` is found as
:mod:`zembra._library` describes: beside an explicit engine library, in
``ZEMBRA_BUILD_DIR``, in the installed location, then in the ``build``
directory of the checkout the package runs from or was installed from. When
none is found, :class:`LibraryNotFoundError` (an ``ImportError``) lists every
place looked at. The engine library is the one given (``library=``,
``ZEMBRA_LIBRARY``), else the helper's default beside it: the AVX2 library on
a processor with AVX2, else the baseline library, which runs on any x86-64
processor and gives the same results (``Beatmap.engine_variant`` says which
served). An AVX2 library given on a processor without AVX2 raises
:class:`UnsupportedProcessorError` before anything is parsed. Nothing is
loaded at import time: the first parse loads the libraries.

Threads: parses may run on many threads at once; reading, sizing and parsing
run without the GIL.
"""

from . import _layout, _library, _sections
from ._engine import Engine
from ._engine import load_engine as _load_engine
from ._errors import LibraryNotFoundError, UnsupportedProcessorError, ZembraError
from ._kinds import KIND_NAMES, ObjectKind, object_kinds
from ._result import Beatmap, SliderPath
from ._sections import section_mask
from ._version import __version__

__all__ = [
    "parse", "parse_file", "load_engine", "cpu_supports_avx2", "Engine", "Beatmap", "ObjectKind", "SliderPath",
    "object_kinds", "KIND_NAMES", "DTYPES", "SECTION_NAMES", "section_mask", "to_pandas", "read_table",
    "read_hit_objects", "read_metadata", "TABLE_NAMES", "HIT_OBJECT_COLUMNS", "METADATA_COLUMNS", "FILES_COLUMNS",
    "ReadWarning", "ZembraError", "LibraryNotFoundError", "UnsupportedProcessorError",
]

#: The dtype of each array of a :class:`Beatmap`, by array name.
DTYPES = dict(_layout.DTYPES)

# The pandas side is imported on first use, so that ``import zembra`` costs
# NumPy alone; the section names come from the helper, loaded on first use.
_FRAME_NAMES = {"to_pandas"}
_READER_NAMES = {"read_table", "read_hit_objects", "read_metadata", "TABLE_NAMES", "HIT_OBJECT_COLUMNS",
                 "METADATA_COLUMNS", "FILES_COLUMNS", "ReadWarning"}


def __getattr__(name):
    if name in _FRAME_NAMES:
        from . import _frames
        return getattr(_frames, name)
    if name in _READER_NAMES:
        from . import _readers
        return getattr(_readers, name)
    if name == "SECTION_NAMES":
        return _sections.section_names()
    raise AttributeError(f"module 'zembra' has no attribute {name!r}")


def __dir__():
    return sorted(set(globals()) | _FRAME_NAMES | _READER_NAMES | {"SECTION_NAMES"})


def load_engine(library=None):
    """The engine library at ``library`` (a path), or the default one.

    Loaded once per process and path, and shared: the engine keeps no
    state between calls. ``engine.library`` is the path that was loaded,
    ``engine.variant`` which library it is: the default is the AVX2 library
    beside the host helper on a processor with AVX2, else the baseline one.

    >>> import zembra
    >>> engine = zembra.load_engine()
    >>> engine.library.endswith(".so.0"), engine.variant in ("avx2", "baseline")
    (True, True)
    """
    return _load_engine(library)


def parse(data, sections="all", *, library=None):
    """Parse one beatmap file.

    Parameters
    ----------
    data : bytes, bytearray, memoryview, str, os.PathLike or binary file
        The file's bytes, or a path to read them from (a ``str`` is always
        a path), or a file object opened in binary mode.
    sections : str or iterable of str, default "all"
        The sections to read: ``"all"``, a name of :data:`SECTION_NAMES`
        (``"HitObjects"``, ...), a comma-separated string of them, or a set.
    library : str or os.PathLike, optional
        The engine library to use (default: ``ZEMBRA_LIBRARY``, else the
        one beside the host helper that this processor runs: AVX2 or
        baseline).

    Returns
    -------
    Beatmap

    Raises ``TypeError`` for an argument of the wrong type, ``ValueError``
    for an unknown section name or a closed file, ``FileNotFoundError`` for a
    path that does not exist.

    >>> import zembra
    >>> m = zembra.parse(b"[Metadata]\\nTitle:Intro\\nVersion:Hard\\n", sections={"Metadata"})
    >>> m.title, m.version, m.hit_objects.shape
    ('Intro', 'Hard', (0,))
    """
    return _load_engine(library).parse(data, sections)


def parse_file(path, sections="all", *, library=None):
    """Parse the beatmap file at ``path`` (see :func:`parse`).

    >>> import zembra, tempfile, os
    >>> with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
    ...     _ = f.write(b"[General]\\nMode:3\\n")
    >>> zembra.parse_file(f.name).mode
    3
    >>> os.remove(f.name)
    """
    return _load_engine(library).parse_file(path, sections)


def cpu_supports_avx2():
    """Whether this processor and operating system run the AVX2 engine
    library, as the host helper checks it (``ZEMBRA_ASSUME_NO_AVX2=1`` makes
    it say no, and the default engine then the baseline library)."""
    return bool(_library.find_helper().lib.zembra_cpu_supports_avx2())
