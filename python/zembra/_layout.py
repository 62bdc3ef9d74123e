"""The engine's records as ctypes Structures and NumPy dtypes.

The ctypes Structures mirror ``zembra_engine.h`` member for member (padding
included), so ctypes computes the same offsets the C compiler does; the NumPy
dtypes are built from those offsets, so an array of such a dtype is exactly
the memory the engine writes. ``check_layouts`` holds both against the sizes
the header pins; ``_library`` holds them against what the host helper reports
once it is loaded.
"""

import ctypes

import numpy as np

__all__ = []  # internal module

c_u8, c_i32, c_u32, c_i64, c_u64 = ctypes.c_uint8, ctypes.c_int32, ctypes.c_uint32, ctypes.c_int64, ctypes.c_uint64
c_f32, c_f64 = ctypes.c_float, ctypes.c_double


class StrView(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("size", c_u64)]


class OutArray(ctypes.Structure):
    # OutArray<T> for every T: the arrays are NumPy views over one block,
    # found from these addresses, so the element type is not needed here.
    _fields_ = [("items", ctypes.c_void_p), ("count", c_u64)]


class BreakPeriod(ctypes.Structure):
    _fields_ = [("StartTime", c_f64), ("EndTime", c_f64)]


class TimingPoint(ctypes.Structure):
    _fields_ = [("Time", c_f64), ("BeatLength", c_f64), ("Meter", c_i32), ("SampleSet", c_i32),
                ("SampleIndex", c_i32), ("Volume", c_i32), ("Uninherited", c_u8), ("Padding", c_u8 * 3),
                ("Effects", c_i32)]


class HitObject(ctypes.Structure):
    _fields_ = [("X", c_f32), ("Y", c_f32), ("Type", c_i32), ("HitSound", c_i32), ("Time", c_f64),
                ("EndTime", c_f64), ("SliderIndex", c_i32), ("NewCombo", c_u8), ("ComboSkip", c_u8),
                ("Padding", c_u8 * 2), ("HitSample", StrView)]


class Slider(ctypes.Structure):
    _fields_ = [("FirstPoint", c_u32), ("PointCount", c_u32), ("FirstSegment", c_u32),
                ("SegmentCount", c_u32), ("Slides", c_i32), ("CurveType", ctypes.c_char),
                ("Padding", c_u8 * 3), ("Length", c_f64), ("EdgeSounds", StrView), ("EdgeSets", StrView)]


class PathSegment(ctypes.Structure):
    _fields_ = [("Type", ctypes.c_char), ("Padding0", c_u8 * 3), ("Degree", c_u32), ("HasDegree", c_u8),
                ("Padding1", c_u8 * 3), ("FirstPoint", c_u32), ("PointCount", c_u32)]


class PathPoint(ctypes.Structure):
    _fields_ = [("X", c_f32), ("Y", c_f32)]


# The eight arrays in record order: (record member, which is also the
# capacity member of ZembraCapacities; Python name; element ctypes type).
ARRAYS = (
    ("Breaks", "breaks", BreakPeriod),
    ("ComboColours", "combo_colours", c_u32),
    ("TimingPoints", "timing_points", TimingPoint),
    ("HitObjects", "hit_objects", HitObject),
    ("Sliders", "sliders", Slider),
    ("PathSegments", "path_segments", PathSegment),
    ("PathPoints", "path_points", PathPoint),
    ("VelocityPresets", "velocity_presets", c_f64),
)

# The text fields inside array elements: name -> the array that holds it.
ELEMENT_TEXT = {"hit_sample": "hit_objects", "edge_sounds": "sliders", "edge_sets": "sliders"}

# Scalar members in record order: (C name, Python name). The kind follows
# from the ctypes type: StrView members are text.
SCALARS = (
    ("FormatVersion", "format_version", c_i32),
    ("Padding0", None, c_u8 * 4),
    ("AudioFilename", "audio_filename", StrView),
    ("AudioLeadIn", "audio_lead_in", c_i32),
    ("PreviewTime", "preview_time", c_i32),
    ("Countdown", "countdown", c_i32),
    ("SampleSet", "sample_set", c_i32),
    ("SampleVolume", "sample_volume", c_i32),
    ("Padding1", None, c_u8 * 4),
    ("StackLeniency", "stack_leniency", c_f64),
    ("Mode", "mode", c_i32),
    ("LetterboxInBreaks", "letterbox_in_breaks", c_u8),
    ("WidescreenStoryboard", "widescreen_storyboard", c_u8),
    ("EpilepsyWarning", "epilepsy_warning", c_u8),
    ("SpecialStyle", "special_style", c_u8),
    ("UseSkinSprites", "use_skin_sprites", c_u8),
    ("SamplesMatchPlaybackRate", "samples_match_playback_rate", c_u8),
    ("Padding2", None, c_u8 * 2),
    ("CountdownOffset", "countdown_offset", c_i32),
    ("OverlayPosition", "overlay_position", StrView),
    ("SkinPreference", "skin_preference", StrView),
    ("Bookmarks", "bookmarks", StrView),
    ("DistanceSpacing", "distance_spacing", c_f64),
    ("BeatDivisor", "beat_divisor", c_i32),
    ("GridSize", "grid_size", c_i32),
    ("TimelineZoom", "timeline_zoom", c_f64),
    ("Title", "title", StrView),
    ("TitleUnicode", "title_unicode", StrView),
    ("Artist", "artist", StrView),
    ("ArtistUnicode", "artist_unicode", StrView),
    ("Creator", "creator", StrView),
    ("Version", "version", StrView),
    ("Source", "source", StrView),
    ("Tags", "tags", StrView),
    ("BeatmapID", "beatmap_id", c_i64),
    ("BeatmapSetID", "beatmap_set_id", c_i64),
    ("HPDrainRate", "hp_drain_rate", c_f64),
    ("CircleSize", "circle_size", c_f64),
    ("OverallDifficulty", "overall_difficulty", c_f64),
    ("ApproachRate", "approach_rate", c_f64),
    ("SliderMultiplier", "slider_multiplier", c_f64),
    ("SliderTickRate", "slider_tick_rate", c_f64),
    ("BackgroundFilename", "background_filename", StrView),
    ("VideoFilename", "video_filename", StrView),
)

COUNTERS = (
    ("FastObjectLines", "fast_object_lines"),
    ("GeneralObjectLines", "general_object_lines"),
    ("RejectedLines", "rejected_lines"),
    ("SkippedEventLines", "skipped_event_lines"),
)


class BeatmapRecord(ctypes.Structure):
    _fields_ = ([(c_name, ctype) for c_name, _, ctype in SCALARS]
                + [(c_name, OutArray) for c_name, _, _ in ARRAYS]
                + [("Reserved", c_u8 * 48)]
                + [(c_name, c_u32) for c_name, _ in COUNTERS])


class ZembraCapacities(ctypes.Structure):
    _fields_ = [(c_name, c_u64) for c_name in
                ("Breaks", "ComboColours", "TimingPoints", "HitObjects", "Sliders", "PathSegments",
                 "PathPoints", "VelocityPresets")]


ParseFn = ctypes.CFUNCTYPE(None, ctypes.POINTER(StrView), ctypes.POINTER(BeatmapRecord), ctypes.POINTER(c_u32))


class EngineInterface(ctypes.Structure):
    _fields_ = [("version", c_u64), ("parse", ctypes.c_void_p)]


# ---- NumPy dtypes ----------------------------------------------------------

def _snake(name):
    out = []
    for i, ch in enumerate(name):
        if ch.isupper() and i > 0 and not name[i - 1].isupper():
            out.append("_")
        out.append(ch.lower())
    return "".join(out)


_NUMPY_OF_CTYPE = {c_u8: "u1", c_i32: "<i4", c_u32: "<u4", c_i64: "<i8", c_u64: "<u8", c_f32: "<f4",
                   c_f64: "<f8", ctypes.c_char: "S1"}


def _dtype_of(struct):
    """A structured dtype with the Structure's offsets and size: padding
    members are left out (their bytes stay unnamed), a StrView member becomes
    two fields, NAME_data (the address, 0 for a null view) and NAME_size."""
    names, formats, offsets = [], [], []
    for c_name, ctype in struct._fields_:
        if c_name.startswith("Padding"):
            continue
        offset = getattr(struct, c_name).offset
        name = _snake(c_name)
        if ctype is StrView:
            names += [name + "_data", name + "_size"]
            formats += ["<u8", "<u8"]
            offsets += [offset + StrView.data.offset, offset + StrView.size.offset]
        else:
            names.append(name)
            formats.append(_NUMPY_OF_CTYPE[ctype])
            offsets.append(offset)
    return np.dtype({"names": names, "formats": formats, "offsets": offsets,
                     "itemsize": ctypes.sizeof(struct)})


def _element_dtype(element):
    return _dtype_of(element) if issubclass(element, ctypes.Structure) else np.dtype(_NUMPY_OF_CTYPE[element])


DTYPES = {name: _element_dtype(element) for _, name, element in ARRAYS}

# Sizes the header pins (sizeof of each record); a mismatch is a broken
# binary interface, so the package refuses to load rather than misread.
PINNED_SIZES = {"breaks": 16, "combo_colours": 4, "timing_points": 40, "hit_objects": 56, "sliders": 64,
                "path_segments": 20, "path_points": 8, "velocity_presets": 8}
BEATMAP_SIZE = 560


def check_layouts():
    """Raise ImportError when a mirror differs from the pinned layout."""
    problems = []
    if ctypes.sizeof(ctypes.c_void_p) != 8:
        problems.append("pointers are not 8 bytes wide (the engine is 64-bit only)")
    if ctypes.sizeof(BeatmapRecord) != BEATMAP_SIZE:
        problems.append(f"BeatmapRecord is {ctypes.sizeof(BeatmapRecord)} bytes, not {BEATMAP_SIZE}")
    for c_name, name, element in ARRAYS:
        size = ctypes.sizeof(element)
        if size != PINNED_SIZES[name] or DTYPES[name].itemsize != size:
            problems.append(f"{c_name} element: ctypes {size}, dtype {DTYPES[name].itemsize}, "
                            f"header {PINNED_SIZES[name]} bytes")
    if problems:
        raise ImportError("record layouts do not match the engine's header: " + "; ".join(problems))


check_layouts()
