"""The many-file readers: one table of many files in one frame, with a frame
of the files beside it.

The files are listed first (:func:`list_files`), each with a small integer
id, its place in the list; every row of a table carries its file's id in a
``file`` column (``int32``), and the files frame maps ids to paths, sizes,
whether the file has the format's header line and why it could not be read.
The Dask readers list the same way and read the same partitions, so both
give the same frames.
"""

import collections
import warnings

import numpy as np
import pandas as pd

from . import _frames
from . import _layout as L
from ._engine import load_engine
from ._kinds import KINDS_OF_LOW_BYTE
from ._listing import list_files
from ._sections import section_mask
from ._workers import _Pool, _Scratch

__all__ = ["read_table", "read_hit_objects", "read_metadata", "list_files", "TABLE_NAMES", "HIT_OBJECT_COLUMNS",
           "METADATA_COLUMNS", "FILES_COLUMNS"]

#: The tables the readers read, one per array of a result.
TABLE_NAMES = tuple(_frames.TABLES)
#: Columns :func:`read_hit_objects` can give; ``file`` comes first always.
HIT_OBJECT_COLUMNS = _frames.ALL_COLUMNS["hit_objects"]
#: Columns of the files frame.
FILES_COLUMNS = ("file", "path", "bytes", "header", "error")
#: Columns of :func:`read_metadata`.
METADATA_COLUMNS = ("file", "path", "format_version", "title", "artist", "creator", "version", "mode",
                    "hp_drain_rate", "circle_size", "overall_difficulty", "approach_rate", "slider_multiplier",
                    "slider_tick_rate", "beatmap_id", "beatmap_set_id", "hit_objects", "circles", "sliders",
                    "spinners", "holds", "timing_points", "breaks", "rejected_lines", "bytes")
_METADATA_DTYPES = dict(
    file=np.int32, path=object, format_version=np.int32, title=object, artist=object, creator=object,
    version=object, mode=np.int32, hp_drain_rate=np.float64, circle_size=np.float64,
    overall_difficulty=np.float64, approach_rate=np.float64, slider_multiplier=np.float64,
    slider_tick_rate=np.float64, beatmap_id=np.int64, beatmap_set_id=np.int64, hit_objects=np.int64,
    circles=np.int64, sliders=np.int64, spinners=np.int64, holds=np.int64, timing_points=np.int64,
    breaks=np.int64, rejected_lines=np.int64, bytes=np.int64)
_FILES_DTYPES = dict(file=np.int32, path=object, bytes=np.int64, header=bool, error=object)
ON_ERROR = ("raise", "skip", "record")


class ReadWarning(UserWarning):
    """Files were left out of a read (``on_error="skip"``)."""


ReadWarning.__module__ = "zembra"


def check_on_error(on_error):
    if on_error not in ON_ERROR:
        raise ValueError(f"on_error must be one of {', '.join(map(repr, ON_ERROR))}, not {on_error!r}")
    return on_error


# ---- reading ----------------------------------------------------------------------

class _FileRead(collections.namedtuple("_FileRead", "records sliders texts metadata header size error")):
    """What a read keeps of one file: its table's records and sliders (copied
    into the read's scratch, so that the result can go at once), text
    columns, metadata row, whether it has the format's header line, its size
    and why it could not be read (None when it could). ``records`` is None
    for a file left out."""


def _failed(error):
    return _FileRead(None, None, None, None, False, -1, error)


def _reason(path, error):
    message = getattr(error, "zembra_message", None)
    if message:
        return message
    if isinstance(error, MemoryError):
        return str(error) or f"out of memory reading {path}"
    return f"cannot read {path}: {error.strerror or error}"


class Request:
    """What to read and how: the table, the columns, the options; picklable,
    a few hundred bytes, so that a Dask task carries it cheaply."""

    def __init__(self, table, columns, metadata, require_header, on_error, library, threads):
        self.table, self.columns, self.metadata = table, columns, metadata
        self.require_header, self.on_error, self.library, self.threads = require_header, on_error, library, threads

    def __reduce__(self):
        return (Request, (self.table, self.columns, self.metadata, self.require_header, self.on_error,
                          self.library, self.threads))


def read_part(entries, first_id, request):
    """(table frame or None, metadata frame or None, files frame, engine) of
    ``entries`` ((path, error) pairs), their ids counted from ``first_id``."""
    engine = load_engine(request.library)
    table, columns = request.table, request.columns
    names = [table] if table is not None else []
    sliders = table is not None and table != "sliders" and _frames.needs_sliders(table, columns)
    if sliders:
        names.append("sliders")
    texts = _frames.text_columns(table, columns) if table is not None else []
    full = bool(texts) or request.metadata
    mask = section_mask("all" if request.metadata or table is None else _frames.table_sections(table))
    raising = request.on_error == "raise"

    with _Pool(request.threads) as pool, _Scratch() as scratch:
        def read(entry):
            path, error = entry
            if error is not None:
                if raising:
                    raise OSError(error)
                return _failed(error)
            try:
                if full:
                    m = engine._parse_path(path, mask)
                    header = bool(engine._result_has_header(m._owner.pointer))
                    size = len(m.input)
                    if request.require_header and not header:
                        return _FileRead(None, None, None, None, False, size, None)
                    arrays = [scratch.keep(getattr(m, n)) for n in names]
                    return _FileRead(arrays[0] if table else None, arrays[1] if sliders else None,
                                     {t: m.texts(t) for t in texts}, _metadata_row(m) if request.metadata else None,
                                     header, size, None)
                arrays, header, size = engine._parse_copies(path, mask, names, scratch.copy)
                if request.require_header and not header:
                    return _FileRead(None, None, None, None, False, size, None)
                return _FileRead(arrays[0], arrays[1] if sliders else None, None, None, header, size, None)
            except (OSError, MemoryError) as error:
                if raising:
                    raise
                return _failed(_reason(path, error))

        reads = pool.map(read, entries)
        ids = np.arange(first_id, first_id + len(entries), dtype=np.int32)
        frame = _table_frame(table, columns, reads, ids) if table is not None else None
    metadata = _metadata_frame(reads, entries, ids) if request.metadata else None
    return frame, metadata, _files_frame(entries, reads, ids), engine


def _raw(array):
    # NumPy copies a structured array with unnamed bytes field by field; the
    # same bytes as one opaque item per element copy at memory speed.
    return array.view(np.dtype((np.void, array.dtype.itemsize)))


def _concatenate(arrays, dtype):
    n = sum(len(a) for a in arrays)
    out = np.empty(n, dtype)
    if n:
        if dtype.names is None:
            np.concatenate(arrays, out=out)
        else:
            np.concatenate([_raw(a) for a in arrays], out=_raw(out))
    return out


def _table_frame(table, columns, reads, ids):
    kept = [(i, r) for i, r in enumerate(reads) if r.records is not None]
    counts = np.fromiter((len(r.records) for _, r in kept), np.int64, len(kept))
    records = _concatenate([r.records for _, r in kept], L.DTYPES[table])
    sliders = slider_counts = None
    if kept and kept[0][1].sliders is not None:
        sliders = _concatenate([r.sliders for _, r in kept], L.DTYPES["sliders"])
        slider_counts = np.fromiter((len(r.sliders) for _, r in kept), np.int64, len(kept))
    elif _frames.needs_sliders(table, columns):
        sliders, slider_counts = np.empty(0, L.DTYPES["sliders"]), np.zeros(len(kept), np.int64)
    texts = {t: _concatenate([r.texts[t] for _, r in kept], np.dtype(object))
             for t in _frames.text_columns(table, columns)}
    rows = _frames.Rows(table, records, counts, sliders, slider_counts, texts, owned=True)
    file_ids = np.repeat(ids[[i for i, _ in kept]] if kept else ids[:0], counts)
    return _frames.table_frame(rows, columns, file_ids)


def _files_frame(entries, reads, ids):
    data = {"file": ids, "path": np.array([p for p, _ in entries] + [None], dtype=object)[:-1],
            "bytes": np.fromiter((r.size for r in reads), np.int64, len(reads)),
            "header": np.fromiter((r.header for r in reads), bool, len(reads)),
            "error": np.array([r.error for r in reads] + [None], dtype=object)[:-1]}
    return pd.DataFrame(data)


def _metadata_row(m):
    kinds = np.take(KINDS_OF_LOW_BYTE, m.hit_objects["type"] & 0xFF)
    kinds = np.bincount(kinds[kinds >= 0], minlength=4)
    return (m.format_version, m.title, m.artist, m.creator, m.version, m.mode, m.hp_drain_rate, m.circle_size,
            m.overall_difficulty, m.approach_rate, m.slider_multiplier, m.slider_tick_rate, m.beatmap_id,
            m.beatmap_set_id, len(m.hit_objects), int(kinds[0]), int(kinds[1]), int(kinds[2]), int(kinds[3]),
            len(m.timing_points), len(m.breaks), m.rejected_lines, len(m.input))


def _metadata_frame(reads, entries, ids):
    kept = [i for i, r in enumerate(reads) if r.metadata is not None]
    rows = [reads[i].metadata for i in kept]
    data = {"file": ids[kept], "path": np.array([entries[i][0] for i in kept] + [None], dtype=object)[:-1]}
    values_of = list(zip(*rows)) if rows else [()] * (len(METADATA_COLUMNS) - 2)
    for c, values in zip(METADATA_COLUMNS[2:], values_of):
        data[c] = np.array(values, dtype=_METADATA_DTYPES[c])
    return pd.DataFrame(data)


def empty_metadata():
    return pd.DataFrame({c: np.empty(0, t) for c, t in _METADATA_DTYPES.items()})


def empty_files():
    return pd.DataFrame({c: np.empty(0, t) for c, t in _FILES_DTYPES.items()})


def warn_skipped(files):
    failed = files["error"].notna()
    if failed.any():
        first = files["error"][failed].iloc[0]
        warnings.warn(f"{int(failed.sum())} of {len(files)} files could not be read and were left out; "
                      f"the first: {first}", ReadWarning, stacklevel=4)


def _with_engine(frame, engine):
    # Which library read the files (pandas keeps attrs through most
    # operations on the frame).
    frame.attrs.update(engine_variant=engine.variant, engine_library=engine.library)
    return frame


def _read(paths, table, columns, threads, name, require_header, on_error, library, metadata):
    request = Request(table, columns, metadata, bool(require_header), check_on_error(on_error), library, threads)
    _Pool(threads)  # checks threads before anything is read
    entries = list_files(paths, name)
    frame, meta, files, engine = read_part(entries, 0, request)
    if on_error == "skip":
        warn_skipped(files)
    if frame is not None:
        _with_engine(frame, engine)
    if meta is not None:
        _with_engine(meta, engine)
    return frame, meta, files


_OPTIONS_DOC = """
    threads : int, optional
        Threads to parse on (default: one per core); the engine runs without
        the GIL, so the files parse in parallel.
    name : str or list of str, optional
        Glob patterns a file found in a directory must match by its name
        (``"*.txt"``), as ``zembra-dump --name``; named files always count.
    require_header : bool, default False
        Keep only files that carry the format's header line (others, such as
        the audio and images of a song folder, are left out of the table
        and marked ``header=False`` in the files frame).
    on_error : "skip" (default), "record" or "raise"
        A file that cannot be read (missing, unreadable, a link loop met in a
        directory) is left out with a :class:`zembra.ReadWarning` ("skip"),
        left out silently ("record"), or raises its ``OSError`` ("raise").
        Either way the files frame's ``error`` column says why.
    library : path, optional
        The engine library (see :func:`zembra.parse`).
"""


def read_table(paths, table, columns=None, threads=None, *, name=None, require_header=False, on_error="skip",
               with_files=False, library=None):
    """One table (:data:`TABLE_NAMES`: ``"hit_objects"``, ``"timing_points"``,
    ...) of many files as one DataFrame: a ``file`` column first (the file's
    id: its place among the files read, ``int32``), then the columns asked
    for (default: the table's default columns), in the order and with the
    dtypes of ``Beatmap.frames()``, one row per element in file order.

    Parameters
    ----------
    paths : path, glob pattern, directory, or iterable of these
    table : str
    columns : list of str, optional
    with_files : bool, default False
        Also return the files frame: one row per file (:data:`FILES_COLUMNS`:
        ``file``, ``path``, ``bytes``, ``header``, ``error``).

    >>> import zembra, pathlib, tempfile
    >>> d = pathlib.Path(tempfile.mkdtemp())
    >>> _ = (d / "a.txt").write_bytes(b"[TimingPoints]\\n0,500,4,1,0,60,1,0\\n")
    >>> _ = (d / "b.txt").write_bytes(b"[TimingPoints]\\n10,400,3,1,0,60,1,0\\n")
    >>> frame, files = zembra.read_table(d, "timing_points", ["time", "beat_length"], with_files=True)
    >>> frame
       file  time  beat_length
    0     0   0.0        500.0
    1     1  10.0        400.0
    >>> files.path.map(lambda p: pathlib.Path(p).name).tolist()
    ['a.txt', 'b.txt']
    """
    columns = _frames.check_columns(table, columns)
    frame, _, files = _read(paths, table, columns, threads, name, require_header, on_error, library, False)
    return (frame, files) if with_files else frame


def read_hit_objects(paths, columns=None, threads=None, *, with_metadata=False, name=None, require_header=False,
                     on_error="skip", with_files=False, library=None):
    """The hit objects of many files: :func:`read_table` of ``"hit_objects"``
    (:data:`HIT_OBJECT_COLUMNS`; the slider columns curve_type, slides,
    length, point_count and segment_count hold the object's slider, NaN or
    0 for other kinds; ``hit_sample`` is a ``str`` column, the one column
    that costs a Python object per row). With ``with_metadata=True`` the
    :func:`read_metadata` frame comes too (from the same parses), with
    ``with_files=True`` the files frame; the frames come as a tuple in that
    order.

    >>> import zembra, pathlib, tempfile
    >>> d = pathlib.Path(tempfile.mkdtemp())
    >>> _ = (d / "a.txt").write_bytes(b"[HitObjects]\\n1,2,100,1,0\\n3,4,200,12,0,900\\n")
    >>> _ = (d / "b.txt").write_bytes(b"[HitObjects]\\n5,6,300,2,0,L|9:9,1,50\\n")
    >>> zembra.read_hit_objects(sorted(d.glob("*.txt")), columns=["time", "end_time", "kind"])
       file   time  end_time     kind
    0     0  100.0     100.0   circle
    1     0  200.0     900.0  spinner
    2     1  300.0       NaN   slider
    """
    columns = _frames.check_columns("hit_objects", columns)
    frame, meta, files = _read(paths, "hit_objects", columns, threads, name, require_header, on_error, library,
                               with_metadata)
    out = (frame,) + ((meta,) if with_metadata else ()) + ((files,) if with_files else ())
    return out if len(out) > 1 else frame


def read_metadata(paths, threads=None, *, name=None, require_header=False, on_error="skip", with_files=False,
                  library=None):
    """One row per file read: its id and path, format version, title,
    artist, creator, version, mode, the difficulty numbers, ids, counts of
    hit objects (and of each kind), timing points and breaks, rejected lines
    and its size in bytes (:data:`METADATA_COLUMNS`). Text is ``str``,
    ``None`` when unset.

    >>> import zembra, pathlib, tempfile
    >>> p = pathlib.Path(tempfile.mkdtemp()) / "a.txt"
    >>> _ = p.write_bytes(b"[Metadata]\\nTitle:Intro\\n[HitObjects]\\n1,2,100,1,0\\n")
    >>> zembra.read_metadata([p])[["title", "hit_objects", "circles"]]
       title  hit_objects  circles
    0  Intro            1        1
    """
    _, meta, files = _read(paths, None, [], threads, name, require_header, on_error, library, True)
    return (meta, files) if with_files else meta


for _reader in (read_table, read_hit_objects, read_metadata):
    _reader.__doc__ += _OPTIONS_DOC
del _reader
