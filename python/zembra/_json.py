"""``Beatmap.to_dict``: the result as ``zembra-dump`` writes it in JSON."""

import math

import numpy as np

from . import _layout as L
from ._text import decode

__all__ = []  # internal module


def _number(value):
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    return value


def _doubles(column):
    return [_number(v) for v in column.tolist()]


def _floats(column):
    # The tool writes a float member in its shortest decimal form; the value
    # that form denotes (what a JSON reader gets) is that text read back as a
    # double, which is not the float's own value (0.1f is 0.10000000149...).
    return [_number(float(text)) for text in column.astype(str).tolist()]


def _ints(column):
    return column.tolist()


def _chars(column):
    # An "S1" field reads back a NUL byte as b"".
    return [decode(c) if c else "\0" for c in column.tolist()]


def _texts(m, array, field):
    starts = m.text_offsets(field).tolist()
    sizes = array[field + "_size"].tolist()
    data = m._data()
    return [None if s < 0 else decode(bytes(data[s:s + n])) for s, n in zip(starts, sizes)]


_CONVERT = {"f": _doubles, "i": _ints, "u": _ints, "S": _chars}


def _columns(array, names):
    """{C name: list of JSON values} for the fields of a structured array."""
    out = {}
    for c_name in names:
        field = L._snake(c_name)
        column = array[field]
        if column.dtype == np.float32:
            out[c_name] = _floats(column)
        else:
            out[c_name] = _CONVERT[column.dtype.kind](column)
    return out


def _records(columns, order):
    return [dict(zip(order, values)) for values in zip(*(columns[k] for k in order))]


def _segments(array):
    columns = _columns(array, ["Type", "Degree", "HasDegree", "FirstPoint", "PointCount"])
    columns["Degree"] = [d if h else None for d, h in zip(columns["Degree"], columns["HasDegree"])]
    return _records(columns, ["Type", "Degree", "HasDegree", "FirstPoint", "PointCount"])


def beatmap_to_dict(m):
    record = m._record
    out = {}
    for c_name, name, ctype in L.SCALARS:
        if name is None:
            continue
        value = getattr(m, name)
        out[c_name] = _number(value) if isinstance(value, float) else value
    for c_name, name in L.COUNTERS:
        out[c_name] = getattr(record, c_name)

    out["VelocityPresets"] = _doubles(m.velocity_presets)
    out["Breaks"] = _records(_columns(m.breaks, ["StartTime", "EndTime"]), ["StartTime", "EndTime"])
    out["ComboColours"] = _ints(m.combo_colours)
    timing = ["Time", "BeatLength", "Meter", "SampleSet", "SampleIndex", "Volume", "Uninherited", "Effects"]
    out["TimingPoints"] = _records(_columns(m.timing_points, timing), timing)

    objects = ["X", "Y", "Type", "HitSound", "Time", "EndTime", "SliderIndex", "NewCombo", "ComboSkip"]
    columns = _columns(m.hit_objects, objects)
    columns["HitSample"] = _texts(m, m.hit_objects, "hit_sample")
    out["HitObjects"] = _records(columns, objects + ["HitSample"])

    points = _records(_columns(m.path_points, ["X", "Y"]), ["X", "Y"])
    segments = _segments(m.path_segments)
    slider_fields = ["FirstPoint", "PointCount", "FirstSegment", "SegmentCount", "Slides", "CurveType", "Length"]
    columns = _columns(m.sliders, slider_fields)
    columns["EdgeSounds"] = _texts(m, m.sliders, "edge_sounds")
    columns["EdgeSets"] = _texts(m, m.sliders, "edge_sets")
    sliders = _records(columns, slider_fields + ["EdgeSounds", "EdgeSets"])
    for slider in sliders:
        # As the tool resolves them: a slider's runs, cut at the array's end.
        first, count = slider["FirstPoint"], slider["PointCount"]
        slider["Points"] = points[first:first + count]
        first, count = slider["FirstSegment"], slider["SegmentCount"]
        slider["Segments"] = segments[first:first + count]
    out["Sliders"] = sliders
    out["PathSegments"] = segments
    out["PathPoints"] = points
    return out
