"""pandas: the eight tables, for one result (``Beatmap.frames()``) and for the
records of many files one after another (the readers).

One definition of each table: its columns in order with their dtypes, the
same whoever builds it. Numbers are what pandas users subtract: counts,
indices and codes are signed (``int32`` where the engine's type fits, else
``int64``), flags ``bool``, letters and kinds categorical. A slider's
``end_time`` is NaN: the record holds 0 there, since a slider's end depends on
timing the engine does not work out (``to_dict()`` keeps the record's 0, as
``zembra-dump`` prints it).

Indices (``slider_index``, ``first_point``, ``slider``, ...) count within one
file: across files, join on ``file`` and the index.
"""

import collections.abc

import numpy as np
import pandas as pd

from . import _layout as L
from ._kinds import KIND_NAMES, KINDS_OF_LOW_BYTE

__all__ = ["TABLES", "Frames", "frames", "to_pandas", "result_frame", "table_frame", "check_columns", "empty_frame"]

KIND_DTYPE = pd.CategoricalDtype(list(KIND_NAMES))
CURVE_TYPES = ("B", "C", "L", "P")
CURVE_DTYPE = pd.CategoricalDtype(list(CURVE_TYPES))
_SLIDER_KIND = KIND_NAMES.index("slider")


class Column:
    """One column of a table: its dtype, and how it is made from the table's
    records (``field``: that field cast; ``make``: a function of the
    :class:`Rows`)."""

    __slots__ = ("name", "dtype", "field", "make", "text")

    def __init__(self, name, dtype, field=None, make=None, text=None):
        self.name, self.dtype, self.field, self.make, self.text = name, dtype, field, make, text


# ---- how the derived columns are made ---------------------------------------------

def _kind_codes(rows):
    return np.take(KINDS_OF_LOW_BYTE, rows.records["type"] & 0xFF)


def _end_time(rows):
    end = rows.records["end_time"].astype(np.float64)
    end[rows.kind_codes() == _SLIDER_KIND] = np.nan
    return end


def _letter_codes(letters):
    codes = np.full(len(letters), -1, np.int8)
    for code, letter in enumerate(CURVE_TYPES):
        codes[letters == letter.encode()] = code
    return codes


def _of_slider(field, fill, dtype):
    """A column of the hit object's slider (``fill`` for other kinds)."""
    def make(rows):
        at, has = rows.slider_rows()
        values = rows.sliders[field][at] if len(rows.sliders) else np.zeros(len(at), rows.sliders.dtype[field])
        if field == "curve_type":
            return np.where(has, _letter_codes(values), -1).astype(np.int8)
        return np.where(has, values, fill).astype(dtype)
    return make


def _owner(kind):
    def make(rows):
        return rows.owner(kind)
    return make


def _channel(shift):
    def make(rows):
        return ((rows.records.astype(np.int64) >> shift) & 0xFF).astype(np.int32)
    return make


def _plain(rows):
    return rows.records


T = {"f32": np.dtype(np.float32), "f64": np.dtype(np.float64), "i32": np.dtype(np.int32),
     "i64": np.dtype(np.int64), "bool": np.dtype(bool), "str": np.dtype(object)}

# The tables: (default columns, further columns that are asked for by name).
TABLES = {
    "hit_objects": (
        [Column("x", T["f32"], "x"), Column("y", T["f32"], "y"), Column("time", T["f64"], "time"),
         Column("end_time", T["f64"], make=_end_time), Column("kind", KIND_DTYPE, make=_kind_codes),
         Column("type", T["i32"], "type"), Column("hit_sound", T["i32"], "hit_sound"),
         Column("new_combo", T["bool"], "new_combo"), Column("combo_skip", T["i32"], "combo_skip"),
         Column("slider_index", T["i32"], "slider_index")],
        [Column("curve_type", CURVE_DTYPE, make=_of_slider("curve_type", -1, np.int8)),
         Column("slides", T["i32"], make=_of_slider("slides", 0, np.int32)),
         Column("length", T["f64"], make=_of_slider("length", np.nan, np.float64)),
         Column("point_count", T["i64"], make=_of_slider("point_count", 0, np.int64)),
         Column("segment_count", T["i64"], make=_of_slider("segment_count", 0, np.int64)),
         Column("hit_sample", T["str"], text="hit_sample")]),
    "sliders": (
        [Column("first_point", T["i64"], "first_point"), Column("point_count", T["i64"], "point_count"),
         Column("first_segment", T["i64"], "first_segment"), Column("segment_count", T["i64"], "segment_count"),
         Column("slides", T["i32"], "slides"), Column("curve_type", CURVE_DTYPE, "curve_type"),
         Column("length", T["f64"], "length")],
        [Column("edge_sounds", T["str"], text="edge_sounds"), Column("edge_sets", T["str"], text="edge_sets")]),
    "path_points": (
        [Column("x", T["f32"], "x"), Column("y", T["f32"], "y"),
         Column("slider", T["i64"], make=_owner("point"))], []),
    "path_segments": (
        [Column("type", CURVE_DTYPE, "type"), Column("degree", T["i64"], "degree"),
         Column("has_degree", T["bool"], "has_degree"), Column("first_point", T["i64"], "first_point"),
         Column("point_count", T["i64"], "point_count"), Column("slider", T["i64"], make=_owner("segment"))], []),
    "timing_points": (
        [Column("time", T["f64"], "time"), Column("beat_length", T["f64"], "beat_length"),
         Column("meter", T["i32"], "meter"), Column("sample_set", T["i32"], "sample_set"),
         Column("sample_index", T["i32"], "sample_index"), Column("volume", T["i32"], "volume"),
         Column("uninherited", T["bool"], "uninherited"), Column("effects", T["i32"], "effects")], []),
    "breaks": ([Column("start_time", T["f64"], "start_time"), Column("end_time", T["f64"], "end_time")], []),
    "combo_colours": (
        [Column("colour", T["i64"], make=lambda rows: rows.records.astype(np.int64)),
         Column("red", T["i32"], make=_channel(16)), Column("green", T["i32"], make=_channel(8)),
         Column("blue", T["i32"], make=_channel(0))], []),
    "velocity_presets": ([Column("velocity", T["f64"], make=_plain)], []),
}
TABLES = {name: TABLES[name] for _, name, _ in L.ARRAYS}  # in the record's order
_COLUMNS = {table: {c.name: c for c in default + extra} for table, (default, extra) in TABLES.items()}
DEFAULT_COLUMNS = {table: tuple(c.name for c in default) for table, (default, _) in TABLES.items()}
ALL_COLUMNS = {table: tuple(_COLUMNS[table]) for table in TABLES}

# What a table's columns need besides its own records.
_NEEDS_SLIDERS = {"hit_objects": {"curve_type", "slides", "length", "point_count", "segment_count"},
                  "path_points": {"slider"}, "path_segments": {"slider"}}

# The sections a table's records come from ("all" where the engine may
# take them from more than one).
_SECTIONS = {"hit_objects": "HitObjects", "sliders": "HitObjects", "path_points": "HitObjects",
             "path_segments": "HitObjects", "timing_points": "TimingPoints", "breaks": "Events",
             "combo_colours": "Colours", "velocity_presets": "all"}


def check_table(table):
    if not isinstance(table, str) or table not in TABLES:
        raise ValueError(f"unknown table {table!r}; the tables are {', '.join(TABLES)}")
    return table


def check_columns(table, columns):
    """The column names asked for, in order (``file`` left out: the readers
    put it first always); the default ones for None."""
    check_table(table)
    if columns is None:
        return list(DEFAULT_COLUMNS[table])
    if isinstance(columns, str):
        columns = [columns]
    out = []
    for c in columns:
        if not isinstance(c, str):
            raise TypeError(f"a column name must be a str, not {type(c).__name__}")
        if c not in _COLUMNS[table] and c != "file":
            raise ValueError(f"unknown column {c!r} of {table}; the columns are {', '.join(ALL_COLUMNS[table])}")
        if c != "file" and c not in out:
            out.append(c)
    return out


def table_sections(table):
    return _SECTIONS[table]


def needs_sliders(table, columns):
    return not _NEEDS_SLIDERS.get(table, set()).isdisjoint(columns)


def text_columns(table, columns):
    return [_COLUMNS[table][c].text for c in columns if _COLUMNS[table][c].text]


class Rows:
    """A table's records of one or more files, one after another, with what
    the derived columns need: the sliders of the same files (for the
    columns of a hit object's slider and the owner of a path row), and the
    per-file counts of both (indices count within a file)."""

    def __init__(self, table, records, counts=None, sliders=None, slider_counts=None, texts=None, owned=False):
        self.table, self.records, self.sliders, self.owned = table, records, sliders, owned
        self.counts, self.slider_counts, self.texts = counts, slider_counts, texts or {}
        self._kinds = None

    def kind_codes(self):
        if self._kinds is None:
            self._kinds = _kind_codes(self)
        return self._kinds

    def _slider_base(self):
        # Each row's file's first slider among all the sliders here.
        if self.counts is None:
            return 0
        starts = np.cumsum(self.slider_counts) - self.slider_counts
        return np.repeat(starts, self.counts)

    def slider_rows(self):
        """(row of each hit object's slider among ``sliders``, whether it has one)."""
        local = self.records["slider_index"].astype(np.int64)
        has = local >= 0
        at = np.where(has, local + self._slider_base(), 0)
        has &= at < len(self.sliders)
        return np.where(has, at, 0), has

    def owner(self, kind):
        """For path rows, the slider (its index within the file) whose run
        holds the row; -1 for a row no slider's run holds."""
        n = len(self.records)
        owner = np.full(n, -1, np.int64)
        sliders = self.sliders
        if not len(sliders) or not n:
            return owner
        first, count = sliders["first_" + kind].astype(np.int64), sliders[kind + "_count"].astype(np.int64)
        if self.counts is None:
            row_base, local_id = np.zeros(len(sliders), np.int64), np.arange(len(sliders), dtype=np.int64)
            file_end = np.full(len(sliders), n, np.int64)
        else:
            # Where each slider's file's rows start here, and its index in its file.
            row_starts = np.cumsum(self.counts) - self.counts
            file_of = np.repeat(np.arange(len(self.slider_counts)), self.slider_counts)
            row_base = row_starts[file_of]
            file_end = row_base + np.asarray(self.counts)[file_of]
            local_id = np.arange(len(sliders), dtype=np.int64) - (
                np.cumsum(self.slider_counts) - self.slider_counts)[file_of]
        total = int(count.sum())
        ids = np.repeat(np.arange(len(sliders)), count)
        within = np.arange(total, dtype=np.int64) - np.repeat(np.cumsum(count) - count, count)
        at = np.repeat(row_base + first, count) + within
        inside = at < file_end[ids]
        owner[at[inside]] = local_id[ids[inside]]
        return owner


def _column(rows, column):
    if column.text is not None:
        return rows.texts[column.text]
    values = column.make(rows) if column.make is not None else rows.records[column.field]
    if isinstance(column.dtype, pd.CategoricalDtype):
        codes = values if values.dtype == np.int8 else _letter_codes(values)
        return pd.Categorical.from_codes(codes, dtype=column.dtype)
    if column.dtype == T["bool"]:
        return values != 0
    # A view of records the frame owns, else a copy: a frame is writable,
    # and a result's arrays are not.
    return values.astype(column.dtype, copy=not rows.owned)


def table_frame(rows, columns, file_ids=None):
    """The frame of ``rows`` (a :class:`Rows`) with ``columns``; a ``file``
    column first when ``file_ids`` (one int per row) is given."""
    table_columns = _COLUMNS[rows.table]
    names = (["file"] if file_ids is not None else []) + list(columns)
    arrays = ([np.asarray(file_ids, np.int32)] if file_ids is not None else []) + [
        _column(rows, table_columns[c]) for c in columns]
    return _assemble(arrays, names, len(rows.records))


_indexes = {}


def _column_index(names):
    key = tuple(names)
    index = _indexes.get(key)
    if index is None:
        index = pd.Index(list(names), dtype=object)
        if len(_indexes) < 1024:
            _indexes[key] = index
    return index


def _assemble(arrays, names, n):
    """A DataFrame of one block per column, made without copying or
    consolidating them (pandas would stack same-typed columns first: most of
    the time a small table takes); pandas' public constructor where its
    internals are not the 1.x ones this is written against."""
    columns = _column_index(names)
    try:
        blocks = [_make_block(a if isinstance(a, pd.Categorical) else a.reshape(1, n), placement=[i], ndim=2)
                  for i, a in enumerate(arrays)]
        return pd.DataFrame(_BlockManager(blocks, [columns, pd.RangeIndex(n)], verify_integrity=False))
    except (NameError, TypeError, ValueError, AttributeError):
        return pd.DataFrame._from_arrays(arrays, columns=columns, index=pd.RangeIndex(n), verify_integrity=False)


try:
    from pandas.core.internals import BlockManager as _BlockManager
    from pandas.core.internals.api import make_block as _make_block
except ImportError:  # other pandas: the public constructor serves
    pass


def empty_frame(table, columns, with_file=True):
    """The frame of no rows: the meta the readers give without reading."""
    rows = Rows(table, np.empty(0, L.DTYPES[table]), np.zeros(0, np.int64), np.empty(0, L.DTYPES["sliders"]),
                np.zeros(0, np.int64), {t: np.empty(0, object) for t in text_columns(table, columns)})
    return table_frame(rows, columns, np.empty(0, np.int32) if with_file else None)


def result_texts(result, table, columns):
    return {t: result.texts(t) for t in text_columns(table, columns)}


def result_frame(result, table, columns=None):
    """One table of one result."""
    columns = check_columns(table, columns)
    sliders = result.sliders if table != "sliders" and needs_sliders(table, columns) else None
    rows = Rows(table, getattr(result, table), sliders=sliders, texts=result_texts(result, table, columns))
    return table_frame(rows, columns)


class Frames(collections.abc.Mapping):
    """The tables of one result by name, each built when first asked for and
    then kept."""

    __slots__ = ("_result", "_built")

    def __init__(self, result):
        self._result, self._built = result, {}

    def __getitem__(self, table):
        frame = self._built.get(table)
        if frame is None:
            if table not in TABLES:
                raise KeyError(table)
            frame = self._built[table] = result_frame(self._result, table)
        return frame

    def __iter__(self):
        return iter(TABLES)

    def __len__(self):
        return len(TABLES)

    def __repr__(self):
        built = ", ".join(self._built) or "none yet"
        return f"<zembra frames of {len(TABLES)} tables; built: {built}>"


def frames(result):
    return Frames(result)


def to_pandas(result):
    """One pandas DataFrame per array of ``result``, by array name: a mapping
    that builds each table when it is first asked for (see
    :meth:`zembra.Beatmap.frames`).

    >>> import zembra
    >>> m = zembra.parse(b"[HitObjects]\\n0,0,10,2,0,B|10:20|30:40,1,100\\n")
    >>> zembra.to_pandas(m)["path_points"]
          x     y  slider
    0  10.0  20.0       0
    1  30.0  40.0       0
    """
    return Frames(result)
