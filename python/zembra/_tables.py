"""pandas: one DataFrame per array of a result, and the many-file readers."""

import collections
import glob
import itertools
import os
import queue
import threading

import numpy as np
import pandas as pd

from . import _layout as L
from ._result import ELEMENT_TEXT, KIND_NAMES, object_kinds

__all__ = ["to_pandas", "read_hit_objects", "read_metadata", "HIT_OBJECT_COLUMNS", "METADATA_COLUMNS",
           "expand_paths"]

_CURVE_TYPES = ["B", "C", "L", "P"]
_KIND_DTYPE = pd.CategoricalDtype(list(KIND_NAMES))
_CURVE_DTYPE = pd.CategoricalDtype(_CURVE_TYPES)
_BOOL_FIELDS = {"new_combo", "uninherited", "has_degree"}


def _kind_column(codes):
    return pd.Categorical.from_codes(codes, dtype=_KIND_DTYPE)


def _letter_column(letters):
    return pd.Categorical.from_codes(_letter_codes(letters), dtype=_CURVE_DTYPE)


def _owner_column(starts, counts, total):
    """For rows laid out as consecutive runs (a slider's points), the index of
    the run each row belongs to; -1 where the runs do not tile the rows."""
    owner = np.full(total, -1, np.int64)
    if len(counts) and int(counts.sum()) == total and (starts == np.cumsum(counts) - counts).all():
        owner[:] = np.repeat(np.arange(len(counts), dtype=np.int64), counts)
    return owner


def _frame(m, name):
    array = getattr(m, name)
    columns = {}
    if array.dtype.names is None:
        label = {"combo_colours": "colour", "velocity_presets": "velocity"}[name]
        columns[label] = array
        if name == "combo_colours":
            columns["red"] = (array >> 16).astype(np.uint8)
            columns["green"] = ((array >> 8) & 0xFF).astype(np.uint8)
            columns["blue"] = (array & 0xFF).astype(np.uint8)
        return pd.DataFrame(columns)
    texts = {field for field, owner in ELEMENT_TEXT.items() if owner == name}
    for field in array.dtype.names:
        if field.endswith("_data") and field[:-5] in texts:
            columns[field[:-5] + "_offset"] = m.text_offsets(field[:-5])
        elif field.endswith("_size") and field[:-5] in texts:
            columns[field] = array[field].astype(np.int64)
        elif field in _BOOL_FIELDS:
            columns[field] = array[field] != 0
        elif field in ("curve_type", "type") and array.dtype[field].kind == "S":
            columns[field] = _letter_column(array[field])
        else:
            columns[field] = array[field]
        if name == "hit_objects" and field == "end_time":
            columns["kind"] = _kind_column(m.kinds)
    if name in ("path_points", "path_segments"):
        prefix = "point" if name == "path_points" else "segment"
        sliders = m.sliders
        columns["slider"] = _owner_column(sliders["first_" + prefix].astype(np.int64),
                                          sliders[prefix + "_count"].astype(np.int64), len(array))
    return pd.DataFrame(columns)


def to_pandas(result):
    """One pandas DataFrame per array of ``result``, by array name.

    Columns are the dtype's fields in snake_case; ``hit_objects`` gains
    ``kind`` (categorical: circle, slider, spinner, hold), flags are ``bool``,
    curve letters categorical, a text field is ``NAME_offset`` (byte offset
    into ``result.input``, -1 for none) and ``NAME_size``; ``path_points`` and
    ``path_segments`` gain ``slider`` (the slider each row belongs to), and
    ``combo_colours`` its ``red``, ``green`` and ``blue``.

    >>> import zembra
    >>> m = zembra.parse(b"[HitObjects]\\n0,0,10,2,0,B|10:20|30:40,1,100\\n")
    >>> zembra.to_pandas(m)["path_points"]
          x     y  slider
    0  10.0  20.0       0
    1  30.0  40.0       0
    """
    return {name: _frame(result, name) for name in result.ARRAY_NAMES}


# ---- many files ---------------------------------------------------------------

#: Columns :func:`read_hit_objects` can give; ``file`` comes first always.
HIT_OBJECT_COLUMNS = ("x", "y", "time", "end_time", "kind", "type", "hit_sound", "new_combo", "combo_skip",
                      "slider_index", "curve_type", "slides", "length", "point_count", "segment_count",
                      "hit_sample")
_DEFAULT_COLUMNS = HIT_OBJECT_COLUMNS[:10]

#: Columns of :func:`read_metadata`.
METADATA_COLUMNS = ("file", "format_version", "title", "artist", "creator", "version", "mode", "hp_drain_rate",
                    "circle_size", "overall_difficulty", "approach_rate", "slider_multiplier", "slider_tick_rate",
                    "beatmap_id", "beatmap_set_id", "hit_objects", "circles", "sliders", "spinners", "holds",
                    "timing_points", "breaks", "rejected_lines", "bytes")


def expand_paths(paths):
    """A list of file paths from a path, a glob pattern, a directory (every
    regular file below it, sorted) or an iterable of these."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        items = [paths]
    else:
        try:
            items = list(paths)
        except TypeError:
            raise TypeError(f"paths must be a path, a glob pattern or an iterable of paths, "
                            f"not {type(paths).__name__}") from None
    out = []
    for item in items:
        if not isinstance(item, (str, bytes, os.PathLike)):
            raise TypeError(f"a path must be str or os.PathLike, not {type(item).__name__}")
        item = os.fsdecode(os.fspath(item))
        if glob.has_magic(item):
            matches = sorted(p for p in glob.glob(item, recursive=True) if os.path.isfile(p))
            if not matches:
                raise FileNotFoundError(f"no file matches {item!r}")
            out.extend(matches)
        elif os.path.isdir(item):
            out.extend(sorted(os.path.join(root, f) for root, _, files in os.walk(item) for f in files))
        else:
            out.append(item)
    return out


def _check_columns(columns):
    if columns is None:
        return list(_DEFAULT_COLUMNS)
    if isinstance(columns, str):
        columns = [columns]
    columns = list(columns)
    for c in columns:
        if not isinstance(c, str):
            raise TypeError(f"a column name must be a str, not {type(c).__name__}")
        if c not in HIT_OBJECT_COLUMNS and c != "file":
            raise ValueError(f"unknown column {c!r}; the columns are {', '.join(HIT_OBJECT_COLUMNS)}")
    return [c for c in dict.fromkeys(columns) if c != "file"]


class _Pool:
    """The threads of the readers. ``map`` runs ``fn`` on every item and
    returns the results in input order; the threads take the next item from
    a shared counter (no future per item: what runs under the GIL per file
    is kept small), the calling thread among them. The helper threads are
    started once per process and wait for work between reads, since
    starting them took a few percent of a read of a hundred files."""

    _helpers = []  # shared by every pool, grown to the largest thread count asked for
    _jobs = queue.SimpleQueue()
    _lock = threading.Lock()

    def __init__(self, threads):
        if threads is None:
            threads = os.cpu_count() or 1
        if isinstance(threads, bool) or not isinstance(threads, int) or threads < 1:
            raise ValueError(f"threads must be a positive int, not {threads!r}")
        self.threads = threads

    def __enter__(self):
        with _Pool._lock:
            while len(_Pool._helpers) < self.threads - 1:
                helper = threading.Thread(target=_Pool._serve, name="zembra-reader", daemon=True)
                helper.start()
                _Pool._helpers.append(helper)
        return self

    def __exit__(self, *exc):
        pass

    @staticmethod
    def _serve():
        while True:
            _Pool._jobs.get()()

    def map(self, fn, items):
        items = list(items)
        helpers = min(self.threads - 1, len(items) - 1)
        if helpers <= 0:
            return [fn(item) for item in items]
        results = [None] * len(items)
        failures = []
        counter = itertools.count()
        finished = threading.Semaphore(0)

        def work():
            while not failures:
                i = next(counter)
                if i >= len(items):
                    return
                try:
                    results[i] = fn(items[i])
                except BaseException as error:  # handed to the caller below
                    failures.append((i, error))

        def helper_work():
            try:
                work()
            finally:
                finished.release()

        for _ in range(helpers):
            _Pool._jobs.put(helper_work)
        work()
        for _ in range(helpers):
            finished.acquire()
        if failures:
            raise min(failures, key=lambda failure: failure[0])[1]
        return results


class _FileRows(collections.namedtuple("_FileRows", "objects sliders hit_samples metadata")):
    """What the frames need of one file, copied out of its result so that
    the result, its input and its other arrays can go at once: memory a
    parse allocates and frees is reused by the next one, while memory kept
    for a whole read is fresh pages every time (holding every file's
    result doubled the time of a read)."""


def _read_files(pool, paths, library, columns=None, metadata=False):
    """A ``_FileRows`` per path: the hit objects (and what ``columns`` need
    besides) unless ``columns`` is None, the metadata row if asked for."""
    from . import load_engine
    engine = load_engine(library)
    sections = "all" if metadata else "HitObjects"
    objects = columns is not None
    sliders = objects and not _SLIDER_FILL.keys().isdisjoint(columns)
    hit_samples = objects and "hit_sample" in columns

    def read(path):
        m = engine.parse_file(path, sections)
        return _FileRows(_copy(m.hit_objects) if objects else None, _copy(m.sliders) if sliders else None,
                         m.texts("hit_sample") if hit_samples else None, _metadata_row(m) if metadata else None)

    return pool.map(read, paths)


# The frame of many files is built over one array of hit-object records, all
# files' records one after another; the plain columns are strided views of
# that array, so nothing is copied field by field. Only the kind codes, the
# file codes and the optional slider and text columns are computed, with
# NumPy over all rows at once.
_PLAIN = {"x", "y", "time", "end_time", "type", "hit_sound", "combo_skip", "slider_index", "new_combo"}
_SLIDER_FILL = {"curve_type": b"", "slides": 0, "length": np.nan, "point_count": 0, "segment_count": 0}
_SLIDER_DTYPES = {"slides": np.int32, "length": np.float64, "point_count": np.uint32, "segment_count": np.uint32}
_CATEGORICAL = {"kind": _KIND_DTYPE, "curve_type": _CURVE_DTYPE}


def _letter_codes(letters):
    # 'S1' letters to categorical codes (-1, shown as NaN, for anything else).
    codes = np.full(len(letters), -1, np.int8)
    for code, letter in enumerate(_CURVE_TYPES):
        codes[letters == letter.encode()] = code
    return codes


def _file_column(paths, counts, categories):
    """The categorical ``file`` column: ``counts[i]`` rows of ``paths[i]``,
    among ``categories`` (default: ``paths``)."""
    if categories is None:
        codes, categories = np.arange(len(paths), dtype=np.int32), paths
    else:
        index = {p: i for i, p in enumerate(categories)}
        codes = np.array([index[p] for p in paths], dtype=np.int32)
    return pd.Categorical.from_codes(np.repeat(codes, counts), categories=pd.Index(list(categories), dtype=object))


def _raw(array):
    # NumPy copies a structured array with unnamed bytes field by field; the
    # same bytes as one opaque item per element copy at memory speed.
    return array.view(np.dtype((np.void, array.dtype.itemsize)))


def _copy(array):
    return _raw(array).copy().view(array.dtype)


def _concatenate(arrays, dtype):
    # An empty result still has one element's room behind it, so that views
    # of its fields can be made at their offsets.
    if not sum(len(a) for a in arrays):
        return np.empty(1, dtype)[:0]
    if dtype.names is None:
        return np.concatenate(arrays)
    return np.concatenate([_raw(a) for a in arrays]).view(dtype)


def _plain_blocks(records, names):
    """2-D strided views of ``records`` over the fields ``names``: one per
    run of fields of one type at equal distances (x and y, time and
    end_time, ...), as pandas keeps same-typed columns together."""
    fields = sorted(((records.dtype.fields[c][0], records.dtype.fields[c][1], c) for c in names),
                    key=lambda f: (f[0].str, f[1]))
    blocks, run = [], []
    for dtype, offset, name in fields:
        if dtype == np.uint8 and name == "new_combo":
            dtype = np.dtype(bool)  # the engine writes 0 or 1
        if run and run[-1][0] == dtype and (len(run) < 2 or offset - run[-1][1] == run[1][1] - run[0][1]):
            run.append((dtype, offset, name))
        else:
            run and blocks.append(run)
            run = [(dtype, offset, name)]
    run and blocks.append(run)
    base = records if records.base is None else records.base
    out = []
    for run in blocks:
        step = run[1][1] - run[0][1] if len(run) > 1 else run[0][0].itemsize
        values = np.ndarray((len(run), len(records)), run[0][0], buffer=base, offset=run[0][1],
                            strides=(step, records.dtype.itemsize))
        out.append((values, [name for _, _, name in run]))
    return out


def _frame_from_blocks(columns, blocks, categoricals, n):
    """A DataFrame over ``blocks`` ([(2-D array, [column names])]) and
    ``categoricals`` ({name: Categorical}) without copying them; plain
    construction (one copy) where pandas' internals differ from the 1.x
    ones this is written against."""
    position = {c: i for i, c in enumerate(columns)}
    try:
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block
        parts = [make_block(values, placement=[position[c] for c in names], ndim=2) for values, names in blocks]
        parts += [make_block(values, placement=[position[c]], ndim=2) for c, values in categoricals.items()]
        manager = BlockManager(parts, [pd.Index(columns, dtype=object), pd.RangeIndex(n)], verify_integrity=False)
        return pd.DataFrame(manager)
    except (ImportError, AttributeError, TypeError, ValueError):
        data = dict(categoricals)
        for values, names in blocks:
            data.update(zip(names, values))
        return pd.DataFrame({c: data[c] for c in columns})


def _hit_object_frame(paths, rows, columns, categories=None):
    """One frame of the hit objects of ``rows`` (one ``_FileRows`` per path);
    ``categories`` are the ``file`` categories (default: ``paths``)."""
    records = _concatenate([r.objects for r in rows], L.DTYPES["hit_objects"])
    counts = np.fromiter((len(r.objects) for r in rows), np.int64, len(rows))
    n = len(records)
    categoricals = {"file": _file_column(paths, counts, categories)}
    blocks = _plain_blocks(records, [c for c in columns if c in _PLAIN])
    if "kind" in columns:
        categoricals["kind"] = pd.Categorical.from_codes(object_kinds(records["type"]), dtype=_KIND_DTYPE)
    wanted = [c for c in columns if c in _SLIDER_FILL]
    if wanted:
        # Each file's slider indices, moved past the sliders of the files
        # before it, index the sliders of all files one after another.
        sliders = _concatenate([r.sliders for r in rows], L.DTYPES["sliders"])
        slider_counts = np.fromiter((len(r.sliders) for r in rows), np.int64, len(rows))
        local = records["slider_index"].astype(np.int64)
        has = local >= 0
        at = np.where(has, local + np.repeat(np.cumsum(slider_counts) - slider_counts, counts), 0)
        for c in wanted:
            values = np.where(has, sliders[c][at], _SLIDER_FILL[c]) if len(sliders) else np.full(
                n, _SLIDER_FILL[c])
            if c == "curve_type":
                categoricals[c] = pd.Categorical.from_codes(_letter_codes(values), dtype=_CURVE_DTYPE)
            else:
                blocks.append((values.astype(_SLIDER_DTYPES[c]).reshape(1, n), [c]))
    if "hit_sample" in columns:
        blocks.append((_concatenate([r.hit_samples for r in rows], np.dtype(object)).reshape(1, n),
                       ["hit_sample"]))
    return _frame_from_blocks(["file"] + columns, blocks, categoricals, n)


def read_hit_objects(paths, columns=None, threads=None, *, with_metadata=False, library=None):
    """Read the hit objects of many files into one DataFrame.

    The files are parsed on a pool of ``threads`` threads (default: one per
    core); the engine runs without the GIL, so they parse in parallel.

    Parameters
    ----------
    paths : path, glob pattern, directory, or iterable of these
    columns : list of str, optional
        Any of :data:`HIT_OBJECT_COLUMNS` (default: x, y, time, end_time, kind,
        type, hit_sound, new_combo, combo_skip, slider_index). The slider
        columns (curve_type, slides, length, point_count, segment_count) hold
        the object's slider (NaN or 0 for other kinds); ``hit_sample`` is a
        ``str`` column, the one column that costs a Python object per row.
    threads : int, optional
    with_metadata : bool, default False
        Also return :func:`read_metadata`'s table, from the same parses.
    library : path, optional
        The engine library (see :func:`zembra.parse`).

    Returns
    -------
    DataFrame, or (DataFrame, DataFrame) with ``with_metadata=True``
        A ``file`` column first (categorical, the paths in input order), then
        the columns asked for, one row per hit object in file order.

    >>> import zembra, pathlib, tempfile
    >>> d = pathlib.Path(tempfile.mkdtemp())
    >>> _ = (d / "a.txt").write_bytes(b"[HitObjects]\\n1,2,100,1,0\\n3,4,200,12,0,900\\n")
    >>> _ = (d / "b.txt").write_bytes(b"[HitObjects]\\n5,6,300,2,0,L|9:9,1,50\\n")
    >>> df = zembra.read_hit_objects(sorted(d.glob("*.txt")), columns=["time", "kind"])
    >>> df.assign(file=df.file.map(lambda p: pathlib.Path(p).name))
        file   time     kind
    0  a.txt  100.0   circle
    1  a.txt  200.0  spinner
    2  b.txt  300.0   slider
    """
    paths = expand_paths(paths)
    columns = _check_columns(columns)
    with _Pool(threads) as pool:
        rows = _read_files(pool, paths, library, columns, metadata=with_metadata)
    frame = _hit_object_frame(paths, rows, columns)
    if with_metadata:
        return frame, _metadata_frame(paths, rows)
    return frame


_METADATA_DTYPES = dict(
    format_version=np.int32, title=object, artist=object, creator=object, version=object, mode=np.int32,
    hp_drain_rate=np.float64, circle_size=np.float64, overall_difficulty=np.float64, approach_rate=np.float64,
    slider_multiplier=np.float64, slider_tick_rate=np.float64, beatmap_id=np.int64, beatmap_set_id=np.int64,
    hit_objects=np.int64, circles=np.int64, sliders=np.int64, spinners=np.int64, holds=np.int64,
    timing_points=np.int64, breaks=np.int64, rejected_lines=np.int64, bytes=np.int64)


def _metadata_row(r):
    kinds = np.bincount(r.kinds[r.kinds >= 0], minlength=4)
    return (r.format_version, r.title, r.artist, r.creator, r.version, r.mode, r.hp_drain_rate, r.circle_size,
            r.overall_difficulty, r.approach_rate, r.slider_multiplier, r.slider_tick_rate, r.beatmap_id,
            r.beatmap_set_id, len(r.hit_objects), int(kinds[0]), int(kinds[1]), int(kinds[2]), int(kinds[3]),
            len(r.timing_points), len(r.breaks), r.rejected_lines, len(r.input))


def _metadata_frame(paths, rows, categories=None):
    """One row per file (``_FileRows`` with metadata); ``categories`` as for
    ``_hit_object_frame``."""
    data = {"file": _file_column(paths, np.ones(len(paths), np.int64), categories)}
    values_of = zip(*(r.metadata for r in rows)) if rows else [()] * len(_METADATA_DTYPES)
    for c, values in zip(METADATA_COLUMNS[1:], values_of):
        data[c] = np.array(values, dtype=_METADATA_DTYPES[c])
    return pd.DataFrame(data)


def read_metadata(paths, threads=None, *, library=None):
    """One row per file: its path, format version, title, artist, creator,
    version, mode, the difficulty numbers, ids, counts of hit objects (and
    of each kind), timing points and breaks, rejected lines and its size in
    bytes (:data:`METADATA_COLUMNS`). Text is ``str``, ``None`` when unset.

    >>> import zembra, pathlib, tempfile
    >>> p = pathlib.Path(tempfile.mkdtemp()) / "a.txt"
    >>> _ = p.write_bytes(b"[Metadata]\\nTitle:Intro\\n[HitObjects]\\n1,2,100,1,0\\n")
    >>> zembra.read_metadata([p])[["title", "hit_objects", "circles"]]
       title  hit_objects  circles
    0  Intro            1        1
    """
    paths = expand_paths(paths)
    with _Pool(threads) as pool:
        return _metadata_frame(paths, _read_files(pool, paths, library, metadata=True))
