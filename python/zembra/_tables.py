"""pandas: one DataFrame per array of a result, and the many-file readers."""

import collections
import ctypes
import glob
import itertools
import os
import queue
import threading

import numpy as np
import pandas as pd

from . import _layout as L
from ._engine import section_mask
from ._result import _KINDS_OF_LOW_BYTE, ELEMENT_TEXT, KIND_NAMES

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


class _Scratch:
    """Where a read keeps what it copies of each file (the hit objects, the
    sliders) until the frame is built, so that each file's result can go at
    once. The memory is kept from one read to the next, up to
    ``_SCRATCH_KEPT`` bytes: memory that is new to the process costs a page
    fault per 4 KiB when first written, and the C library gives freed memory
    of this size back to the system: copies in memory of their own could
    take a third of the time of a read of many 64 KiB files. Threads copy into
    one instance at once; the copies are read-only views of it, and none of
    them may outlive the read (``release``)."""

    _free = []  # chunks kept between reads
    _free_lock = threading.Lock()

    def __init__(self):
        self._chunks = []
        self._chunk, self._address, self._used = None, 0, 0
        self._lock = threading.Lock()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()

    def copy(self, address, size, dtype):
        """A copy of the ``size`` bytes at ``address``, as an array of ``dtype``."""
        if size == 0:
            return np.empty(0, dtype)
        room = -(-size // 8) * 8  # each copy 8-byte aligned
        with self._lock:
            if self._chunk is None or self._used + room > len(self._chunk):
                self._take(room)
            chunk, at = self._chunk, self._used
            self._used += room
            base = self._address
        ctypes.memmove(base + at, address, size)  # without the GIL
        view = chunk[at:at + size].view(dtype)
        view.flags.writeable = False
        return view

    def keep(self, array):
        """A copy of ``array`` (contiguous) here."""
        return self.copy(array.__array_interface__["data"][0], array.nbytes, array.dtype)

    def _take(self, size):
        with _Scratch._free_lock:
            fits = [i for i, (chunk, _) in enumerate(_Scratch._free) if len(chunk) >= size]
            chunk, address = _Scratch._free.pop(fits[0]) if fits else (None, 0)
        if chunk is None:
            chunk = np.empty(max(size, _SCRATCH_CHUNK), np.uint8)
            address = chunk.__array_interface__["data"][0]
        self._chunks.append((chunk, address))
        self._chunk, self._address, self._used = chunk, address, 0

    def release(self):
        """Hand the memory back for the next read: the copies must be gone."""
        with _Scratch._free_lock:
            kept = sum(len(chunk) for chunk, _ in _Scratch._free)
            for chunk, address in self._chunks:
                if kept + len(chunk) <= _SCRATCH_KEPT:
                    _Scratch._free.append((chunk, address))
                    kept += len(chunk)
        self._chunks, self._chunk = [], None


_SCRATCH_CHUNK = 4 << 20
_SCRATCH_KEPT = 32 << 20


class _FileRows(collections.namedtuple("_FileRows", "objects kinds sliders hit_samples metadata")):
    """What the frames need of one file, copied out of its result (into a
    ``_Scratch``) so that the result, its input and its other arrays can go
    at once: memory a parse allocates and frees is reused by the next one.
    The kind codes are worked out here too, on the reading threads, while the
    file's objects are in the cache: from the gathered records of all files
    they took a quarter of the frame's building, which runs after the reads."""


def _read_files(pool, scratch, paths, library, columns=None, metadata=False):
    """(the engine, a ``_FileRows`` per path): the hit objects (and what
    ``columns`` need besides) copied into ``scratch`` unless ``columns`` is
    None, the metadata row if asked for."""
    from . import load_engine
    engine = load_engine(library)
    sections = "all" if metadata else "HitObjects"
    objects = columns is not None
    sliders = objects and not _SLIDER_FILL.keys().isdisjoint(columns)
    hit_samples = objects and "hit_sample" in columns
    kinds = objects and "kind" in columns

    def read(path):
        m = engine.parse_file(path, sections)
        return _FileRows(scratch.keep(m.hit_objects) if objects else None,
                         _kinds_of(m.hit_objects) if kinds else None,
                         scratch.keep(m.sliders) if sliders else None,
                         m.texts("hit_sample") if hit_samples else None, _metadata_row(m) if metadata else None)

    if objects and not (metadata or hit_samples):
        # The arrays alone: the quick way, without a result object per file.
        mask, names = section_mask(sections), ("hit_objects", "sliders") if sliders else ("hit_objects",)

        def read(path):
            copies = engine._parse_copies(path, mask, names, scratch.copy)
            return _FileRows(copies[0], _kinds_of(copies[0]) if kinds else None, copies[1] if sliders else None,
                             None, None)

    return engine, pool.map(read, paths)


def _kinds_of(objects):
    return np.take(_KINDS_OF_LOW_BYTE, objects["type"] & 0xFF)


def _with_engine(frame, engine):
    # Which library read the files (pandas keeps attrs through most
    # operations on the frame).
    frame.attrs.update(engine_variant=engine.variant, engine_library=engine.library)
    return frame


# The frame of many files is built over one array of hit-object records, all
# files' records one after another; the plain columns are strided views of
# that array, so nothing is copied field by field. The other columns (kind
# codes, file codes, the optional slider columns) are computed into arrays of
# all rows. Both are filled run by run of consecutive files on the readers'
# threads, each run at its place, found from the files' row counts: NumPy
# releases the GIL for the copies and the arithmetic, so the frame is built
# on as many threads as the files were parsed on.
_PLAIN = {"x", "y", "time", "end_time", "type", "hit_sound", "combo_skip", "slider_index", "new_combo"}
_SLIDER_FILL = {"curve_type": b"", "slides": 0, "length": np.nan, "point_count": 0, "segment_count": 0}
_SLIDER_DTYPES = {"slides": np.int32, "length": np.float64, "point_count": np.uint32, "segment_count": np.uint32}
_CATEGORICAL = {"kind": _KIND_DTYPE, "curve_type": _CURVE_DTYPE}
# Runs per thread: enough to even out files of different sizes, few enough
# that the Python work per run stays small.
_RUNS_PER_THREAD = 4
# Below this many rows the frame is put together on one thread: handing the
# runs to the pool costs more than the copies it shares (90,000 rows: 1.2 ms
# on one thread, 1.5 on two; 360,000 rows: 4.6 ms on one, 3.6 on two).
_PARALLEL_FRAME_ROWS = 250_000


def _letter_codes(letters, out=None):
    # 'S1' letters to categorical codes (-1, shown as NaN, for anything else).
    codes = np.empty(len(letters), np.int8) if out is None else out
    codes[:] = -1
    for code, letter in enumerate(_CURVE_TYPES):
        codes[letters == letter.encode()] = code
    return codes


def _codes_dtype(categories):
    # pandas keeps a categorical's codes in the smallest integer type for its
    # number of categories: codes made in that type are used as they are.
    for t in (np.int8, np.int16, np.int32):
        if len(categories) < np.iinfo(t).max:
            return np.dtype(t)
    return np.dtype(np.int64)


def _file_codes(paths, categories):
    """(code of each path among ``categories``, the categories); the
    categories are ``paths`` by default. A path named twice is one category
    (pandas refuses repeated ones), its rows in both places."""
    unique = list(dict.fromkeys(paths if categories is None else categories))
    if categories is None and len(unique) == len(paths):
        codes = np.arange(len(paths), dtype=_codes_dtype(unique))
    else:
        index = {p: i for i, p in enumerate(unique)}
        codes = np.array([index[p] for p in paths], dtype=_codes_dtype(unique))
    return codes, pd.Index(unique, dtype=object)


def _file_column(paths, counts, categories):
    """The categorical ``file`` column: ``counts[i]`` rows of ``paths[i]``,
    among ``categories`` (default: ``paths``)."""
    codes, categories = _file_codes(paths, categories)
    return pd.Categorical.from_codes(np.repeat(codes, counts), categories=categories)


def _raw(array):
    # NumPy copies a structured array with unnamed bytes field by field; the
    # same bytes as one opaque item per element copy at memory speed.
    return array.view(np.dtype((np.void, array.dtype.itemsize)))


def _concatenate(arrays, dtype, out=None):
    """``arrays`` one after another, in ``out`` if given."""
    if out is None:
        # An empty result still has one element's room behind it, so that
        # views of its fields can be made at their offsets.
        n = sum(len(a) for a in arrays)
        out = np.empty(max(n, 1), dtype)[:n]
    if len(out):
        if dtype.names is None:
            np.concatenate(arrays, out=out)
        else:
            np.concatenate([_raw(a) for a in arrays], out=_raw(out))
    return out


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


def _runs(starts, parts):
    """Up to ``parts`` runs of consecutive files with about equal numbers of
    rows, as (first file, end file) pairs; ``starts`` are the files' first
    rows and the total at the end."""
    files = len(starts) - 1
    if files <= 0:
        return []
    bounds = np.searchsorted(starts[1:], np.linspace(0, starts[-1], parts + 1)[1:-1], side="left").tolist()
    bounds = [b + 1 for b in bounds]
    bounds = sorted(set([0, files] + [min(b, files) for b in bounds]))
    return list(zip(bounds[:-1], bounds[1:]))


def _hit_object_frame(paths, rows, columns, categories=None, pool=None):
    """One frame of the hit objects of ``rows`` (one ``_FileRows`` per path),
    built on the threads of ``pool`` (default: this one); ``categories`` are
    the ``file`` categories (default: ``paths``)."""
    counts = np.fromiter((len(r.objects) for r in rows), np.int64, len(rows))
    starts = [0] + np.cumsum(counts).tolist()
    n = starts[-1]
    records = np.empty(max(n, 1), L.DTYPES["hit_objects"])[:n]
    file_of, file_categories = _file_codes(paths, categories)
    file_codes = np.empty(n, file_of.dtype)
    kinds = np.empty(n, np.int8) if "kind" in columns else None
    wanted = [c for c in columns if c in _SLIDER_FILL]
    slider_values = {c: np.empty(n, np.int8) if c == "curve_type" else np.empty((1, n), _SLIDER_DTYPES[c])
                     for c in wanted}

    def fill(run):
        first, end = run
        lo, hi = starts[first], starts[end]
        if hi == lo:
            return
        part = _concatenate([r.objects for r in rows[first:end]], records.dtype, records[lo:hi])
        for i in range(first, end):
            file_codes[starts[i]:starts[i + 1]] = file_of[i]
        if kinds is not None:
            _concatenate([r.kinds for r in rows[first:end]], kinds.dtype, kinds[lo:hi])
        if wanted:
            # Each file's slider indices, moved past the sliders of the
            # files before it in the run, index the run's sliders.
            sliders = _concatenate([r.sliders for r in rows[first:end]], L.DTYPES["sliders"])
            slider_counts = np.fromiter((len(r.sliders) for r in rows[first:end]), np.int64, end - first)
            local = part["slider_index"].astype(np.int64)
            has = local >= 0
            at = np.where(has, local + np.repeat(np.cumsum(slider_counts) - slider_counts, counts[first:end]), 0)
            for c in wanted:
                values = np.where(has, sliders[c][at], _SLIDER_FILL[c]) if len(sliders) else np.full(
                    hi - lo, _SLIDER_FILL[c])
                if c == "curve_type":
                    _letter_codes(values, out=slider_values[c][lo:hi])
                else:
                    slider_values[c][0, lo:hi] = values

    parallel = pool is not None and n >= _PARALLEL_FRAME_ROWS
    runs = _runs(starts, pool.threads * _RUNS_PER_THREAD if parallel else 1)
    if pool is not None and len(runs) > 1:
        pool.map(fill, runs)
    else:
        for run in runs:
            fill(run)

    categoricals = {"file": pd.Categorical.from_codes(file_codes, categories=file_categories)}
    if kinds is not None:
        categoricals["kind"] = pd.Categorical.from_codes(kinds, dtype=_KIND_DTYPE)
    blocks = _plain_blocks(records, [c for c in columns if c in _PLAIN])
    for c in wanted:
        if c == "curve_type":
            categoricals[c] = pd.Categorical.from_codes(slider_values[c], dtype=_CURVE_DTYPE)
        else:
            blocks.append((slider_values[c], [c]))
    if "hit_sample" in columns:
        blocks.append((_concatenate([r.hit_samples for r in rows], np.dtype(object)).reshape(1, n),
                       ["hit_sample"]))
    return _frame_from_blocks(["file"] + columns, blocks, categoricals, n)


def read_hit_objects(paths, columns=None, threads=None, *, with_metadata=False, library=None):
    """Read the hit objects of many files into one DataFrame.

    The files are parsed on a pool of ``threads`` threads (default: one per
    core); the engine runs without the GIL, so they parse in parallel, and
    a large frame is then put together on the same threads, each copying
    runs of files' rows to their places. The frame's ``attrs`` name the engine
    library that read the files (``engine_variant``, ``engine_library``).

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
    with _Pool(threads) as pool, _Scratch() as scratch:
        engine, rows = _read_files(pool, scratch, paths, library, columns, metadata=with_metadata)
        frame = _with_engine(_hit_object_frame(paths, rows, columns, pool=pool), engine)
        if with_metadata:
            return frame, _with_engine(_metadata_frame(paths, rows), engine)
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
        engine, rows = _read_files(pool, None, paths, library, metadata=True)
        return _with_engine(_metadata_frame(paths, rows), engine)
