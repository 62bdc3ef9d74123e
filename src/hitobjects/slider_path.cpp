// Slider tails in one forward pass: control points go straight into
// PathPoints and closed runs into PathSegments as they are read; a tail that
// fails later is undone by restoring the two running counts, so nothing needs
// a buffer or a counting pre-pass.
#include "slider_path.h"

#include "../base/int_scan.h"
#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../base/digit_words.h"
#include "../fields/int_fields.h"
#include "hit_object_reader.h"
#include "slider_fast_path.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// Slider indices reach the host as int32 (SliderIndex), point and segment
// indices and counts as uint32 (FirstPoint, PointCount, FirstSegment,
// SegmentCount): an array larger than those fields can address is used only
// as far as they reach, so no index ever wraps.
constexpr uint64_t kSliderIndexLimit = uint64_t{1} << 31;
constexpr uint64_t kPathIndexLimit = 0xFFFFFFFFu;

ZEMBRA_INLINE uint64_t usable_capacity(uint64_t capacity, uint64_t limit) {
    return capacity < limit ? capacity : limit;
}

constexpr int64_t kMaxSlides = 9000;
constexpr double kLengthBound = 131072.0;

// 'B', 'C', 'L' and 'P' as bits 0, 1, 10 and 14 above 'B': one subtraction
// and one bit test.
ZEMBRA_INLINE bool is_curve_letter(char c) {
    constexpr uint32_t kLetters = (1u << ('B' - 'B')) | (1u << ('C' - 'B')) |
                                  (1u << ('L' - 'B')) | (1u << ('P' - 'B'));
    const uint32_t i = static_cast<uint32_t>(static_cast<unsigned char>(c)) - uint32_t{'B'};
    return i < 32 && ((kLetters >> i) & 1u) != 0;
}

// The typed run being read: its letter, degree and first point (an index in
// PathPoints).
struct PathRun {
    char type;
    uint32_t degree;
    bool has_degree;
    uint64_t start;
};

// A 'B' directly followed by a digit carries a degree of 1 to 2147483647.
// Moves *p past the degree and its trailing blanks. False on a bad degree;
// true (with no degree) when no digit follows.
bool read_degree(char letter, const char** p, const char* e, PathRun* run) {
    run->has_degree = false;
    run->degree = 0;
    if (letter != 'B' || *p >= e || !is_digit(**p)) return true;
    int64_t v = 0;
    const char* after = read_int_field(*p, e, &v);
    if (after == *p || v < 1) return false;
    run->degree = static_cast<uint32_t>(v);
    run->has_degree = true;
    *p = after;
    return true;
}

// Writes the run [run.start, the current point count) as one PathSegment.
// False when PathSegments is full.
bool close_run(Beatmap* out, ElementCounts* counts, const PathRun& run, uint64_t entry_points) {
    if (counts->PathSegments >= usable_capacity(out->PathSegments.count, kPathIndexLimit)) return false;
    PathSegment seg{};
    seg.Type = run.type;
    seg.Degree = run.has_degree ? run.degree : 0;
    seg.HasDegree = run.has_degree ? 1 : 0;
    seg.FirstPoint = static_cast<uint32_t>(run.start - entry_points);
    seg.PointCount = static_cast<uint32_t>(counts->PathPoints - run.start);
    out->PathSegments.items[counts->PathSegments] = seg;
    ++counts->PathSegments;
    return true;
}

// One coordinate of a control point, truncated for old format versions.
ZEMBRA_INLINE const char* read_coordinate(const char* p, const char* e, bool whole, float* v) {
    const char* after = read_float_field(p, e, v, kPositionBound);
    if (after != p && whole) *v = truncate_position(*v);
    return after;
}

// The point "X:Y" after the separator at sep (a '|'), with the blanks
// around each number. Returns the position after Y and its blanks, or
// nullptr when the point cannot be read.
ZEMBRA_INLINE const char* read_point(const char* sep, const char* e, bool whole, bool after_letter,
                                     const ScanConstants* constants, const char* input_end,
                                     PathPoint* point) {
    const char* p = sep + 1;
    const char* after = nullptr;
#if ZEMBRA_FAST_PATHS
    // A point after a segment letter misses the two-point window; it gets a
    // 16-byte window of its own.
    if (after_letter) {
        if (const char* t = decode_path_point16(sep, e, input_end, constants, point)) return t;
    }
    after = decode_point_x(p, e, input_end, &point->X);
#else
    (void)after_letter;
    (void)constants;
    (void)input_end;
#endif
    if (after == nullptr) {
        after = read_coordinate(p, e, whole, &point->X);
        if (after == p || after >= e || *after != ':') return nullptr;
    }
    p = after + 1;
    after = nullptr;
#if ZEMBRA_FAST_PATHS
    after = decode_point_y(p, e, input_end, &point->Y);
#endif
    if (after == nullptr) {
        after = read_coordinate(p, e, whole, &point->Y);
        if (after == p) return nullptr;
    }
    return after;
}

#if ZEMBRA_FAST_PATHS
// The n bytes at p (n = 4k - 1, k >= 2) are k entries "d:d" separated by
// '|', one ASCII digit each. Each 4-byte word is compared after an XOR with
// its expected bytes: the separator bytes must then be 0, and a digit byte
// lies below 10 exactly when its high nibble is 0 and adding 6 does not
// carry into it. The last entry is taken as the word that ends the view,
// "|d:d", so no byte past the view is read.
ZEMBRA_INLINE bool is_digit_pair_list(const char* p, uint64_t n) {
    for (uint64_t i = 0; i + 4 < n; i += 4) {
        const uint32_t x = load_u32(p + i) ^ 0x7C303A30u;  // d ':' d '|'
        if ((x & 0xFFF0FFF0u) != 0 || ((x + 0x00060006u) & 0x00F000F0u) != 0) return false;
    }
    const uint32_t x = load_u32(p + n - 4) ^ 0x303A307Cu;  // '|' d ':' d
    return (x & 0xF0FFF0FFu) == 0 && ((x + 0x06000600u) & 0xF000F000u) == 0;
}
#endif

// One '|'-separated entry of the edge sets.
bool check_edge_set_entry(const char* p, const char* end) {
    const ptrdiff_t size = end - p;
    if (size == 0) return true;
    if (size == 3 && is_digit(p[0]) && p[1] == ':' && is_digit(p[2])) return true;
    if (size >= 8 && is_four_digit_list(p)) return true;
    for (int n = 1;; ++n) {
        const char* number = skip_blanks(p, end);
        int64_t v = 0;
        const char* after = scan_int64(number, end, &v);
        if (after == number || !in_field_range(v)) return false;
        after = skip_blanks(after, end);
        if (after == end) return n >= 2;
        if (*after != ':') return false;
        if (n == 4) return true;
        p = after + 1;
    }
}

// The up to three text fields after the length. The compiler keeps them
// on the stack, filled with 8-byte stores; the pointers and the sizes are
// kept apart so that no view is copied out with one 16-byte load over two
// of those stores (a store-forwarding stall on every slider).
struct TextFields {
    const char* data[3];
    uint64_t size[3];

    ZEMBRA_INLINE StrView view(int i) const { return StrView{data[i], size[i]}; }
    ZEMBRA_INLINE void set(int i, StrView v) {
        data[i] = v.data;
        size[i] = v.size;
    }
};

inline constexpr int kEdgeSounds = 0;
inline constexpr int kEdgeSets = 1;
inline constexpr int kHitSample = 2;

#if ZEMBRA_FAST_PATHS
// The field after the ',' at *p, up to the next comma of `commas` (bit i:
// a comma at base + i; the bit of *p is the lowest still set) or e.
ZEMBRA_INLINE StrView take_field(const char** p, const char* e, const char* base,
                                 uint32_t* commas) {
    *commas = _blsr_u32(*commas);
    const char* field_begin = *p + 1;
    const char* field_end = *commas != 0 ? base + _tzcnt_u32(*commas) : e;
    *p = field_end;
    return StrView{field_begin, static_cast<uint64_t>(field_end - field_begin)};
}
#endif

// The field after the ',' at *p, up to the next ',' or e.
ZEMBRA_INLINE StrView find_field(const char** p, const char* e) {
    const char* field_begin = *p + 1;
    const char* field_end = find_byte(field_begin, e, ',');
    *p = field_end;
    return StrView{field_begin, static_cast<uint64_t>(field_end - field_begin)};
}

// p is on the ',' that ends the length, or at the line end. A field the
// line does not reach stays the null view.
ZEMBRA_INLINE TextFields split_text_fields(const char* p, const char* e, const char* input_end) {
#if !ZEMBRA_FAST_PATHS
    (void)input_end;
#endif
    TextFields fields{{nullptr, nullptr, nullptr}, {0, 0, 0}};
    if (p >= e) return fields;
#if ZEMBRA_FAST_PATHS
    if (e - p <= 32) {
        // The whole rest of the line lies in the 32 bytes from the comma at
        // p: one bounded load gives every comma of the three fields (bit 0
        // is the comma at p; bits at or past the line end are cut away).
        const char* const base = p;
        uint32_t commas = eq_mask(load_block(base, input_end), ',') & low_bits32(e - base);
        fields.set(kEdgeSounds, take_field(&p, e, base, &commas));
        if (p >= e) return fields;  // p is on a ',' or at the line end
        fields.set(kEdgeSets, take_field(&p, e, base, &commas));
        if (p >= e) return fields;
        fields.set(kHitSample, take_field(&p, e, base, &commas));
        return fields;
    }
#endif
    fields.set(kEdgeSounds, find_field(&p, e));
    if (p >= e) return fields;
    fields.set(kEdgeSets, find_field(&p, e));
    if (p >= e) return fields;
    fields.set(kHitSample, find_field(&p, e));
    return fields;
}

// The Slider record of a tail read up to its end, and the object's link to it.
ZEMBRA_INLINE void store_slider(Beatmap* out, ElementCounts* counts, HitObject* object,
                                uint64_t entry_points, uint64_t entry_segments, char curve_type,
                                int32_t slides_read, double length, const TextFields& fields) {
    // Written in place, every member and the padding, so the record needs
    // no copy.
    Slider& slider = out->Sliders.items[counts->Sliders];
    slider.FirstPoint = static_cast<uint32_t>(entry_points);
    slider.PointCount = static_cast<uint32_t>(counts->PathPoints - entry_points);
    slider.FirstSegment = static_cast<uint32_t>(entry_segments);
    slider.SegmentCount = static_cast<uint32_t>(counts->PathSegments - entry_segments);
    slider.Slides = slides_read < 1 ? 1 : slides_read;
    slider.CurveType = curve_type;
    slider.Padding[0] = 0;
    slider.Padding[1] = 0;
    slider.Padding[2] = 0;
    slider.Length = length > 0.0 ? length : 0.0;  // negatives and -0 become +0
    slider.EdgeSounds = fields.view(kEdgeSounds);
    slider.EdgeSets = fields.view(kEdgeSets);
    object->HitSample = fields.view(kHitSample);
    object->SliderIndex = static_cast<int32_t>(counts->Sliders);
    ++counts->Sliders;
}

// The tail after the curve letter and the first degree. Any false leaves
// the counts for the caller to restore.
bool read_tail(Beatmap* out, ElementCounts* counts, HitObject* object, const char* p,
               const char* e, PathRun run, uint64_t entry_points, uint64_t entry_segments,
               const ScanConstants* constants, const char* input_end) {
#if !ZEMBRA_FAST_PATHS
    (void)constants;
    (void)input_end;
#endif
    const char curve_type = run.type;
    const bool typed_runs = out->FormatVersion >= kFractionalPositionsVersion;
    const bool whole_positions = !typed_runs;
    const uint64_t point_capacity = usable_capacity(out->PathPoints.count, kPathIndexLimit);
    const bool first_has_degree = run.has_degree;

    // Point list: ('|' [letter [degree] '|'] x ':' y)* ','
    for (;;) {
        if (p >= e) return false;
        if (*p == ',') break;
        if (*p != '|') return false;
#if ZEMBRA_FAST_PATHS
        // Up to two plain points from one window. A '|' followed by a
        // segment letter never decodes here (a letter is not a digit).
        if (point_capacity - counts->PathPoints >= 2) {
            const char* cursor = p;
            const unsigned n = decode_path_points(p, e, input_end, constants,
                                                  out->PathPoints.items + counts->PathPoints, &cursor);
            if (n != 0) {
                counts->PathPoints += n;
                p = cursor;
                continue;
            }
        }
#endif
        ++p;
        bool pending = false;
        PathRun next_run{};
        if (typed_runs && p < e && is_curve_letter(*p)) {
            next_run.type = *p;
            ++p;
            if (!read_degree(next_run.type, &p, e, &next_run)) return false;
            if (p >= e || *p != '|') return false;
            ++p;
            pending = true;
        }
        PathPoint point;
        p = read_point(p - 1, e, whole_positions, pending, constants, input_end, &point);
        if (p == nullptr) return false;
        if (counts->PathPoints >= point_capacity) return false;
        out->PathPoints.items[counts->PathPoints] = point;
        ++counts->PathPoints;
        if (pending) {
            // The point after a letter ends the open run and starts the new one.
            if (!close_run(out, counts, run, entry_points)) return false;
            next_run.start = counts->PathPoints - 1;
            run = next_run;
        }
    }

    // Slide count: required; 0 and negatives are kept for the edge sets and
    // stored as 1.
    int64_t slides = 0;
    const char* after = nullptr;
#if ZEMBRA_FAST_PATHS
    after = decode_slide_count(p, e, input_end, &slides);
#endif
    if (after == nullptr) {
        after = read_int_field(p + 1, e, &slides);
        if (after == p + 1) return false;
    }
    if (slides > kMaxSlides) return false;
    p = after;
    if (p < e && *p != ',') return false;

    double length = 0.0;
    if (p < e) {
        after = nullptr;
#if ZEMBRA_FAST_PATHS
        after = decode_slider_length(p, e, input_end, &length);
#endif
        if (after == nullptr) {
            after = read_double_field(p + 1, e, &length, kLengthBound);
            if (after == p + 1) return false;
        }
        p = after;
        if (p < e && *p != ',') return false;
    }

    const TextFields fields = split_text_fields(p, e, input_end);
    const StrView edge_sets = fields.view(kEdgeSets);
    const StrView hit_sample = fields.view(kHitSample);

    if (!check_colon_list(hit_sample, true)) return false;
    const int32_t slides_read = static_cast<int32_t>(slides);  // -2147483647..9000
    if (!check_edge_sets(edge_sets, slides_read)) return false;

    // The last run is recorded when the path has typed runs at all: a
    // single letter without a degree needs no segment.
    if (typed_runs && (counts->PathSegments != entry_segments || first_has_degree)) {
        if (!close_run(out, counts, run, entry_points)) return false;
    }

    store_slider(out, counts, object, entry_points, entry_segments, curve_type, slides_read, length,
                 fields);
    return true;
}

}  // namespace

bool check_edge_sets(StrView view, int32_t slides) {
    if (view.size == 0) return true;
    const char* p = view.data;
    const char* const end = p + view.size;
    if (view.size == 7 && is_digit(p[0]) && p[1] == ':' && is_digit(p[2]) && p[3] == '|' &&
        is_digit(p[4]) && p[5] == ':' && is_digit(p[6])) {
        return true;
    }
#if ZEMBRA_FAST_PATHS
    // Any number of "d:d" entries: every entry passes, so it does not matter
    // how many of them the slide count would have examined.
    if (view.size % 4 == 3 && view.size >= 7 && is_digit_pair_list(p, view.size)) return true;
#endif
    // Entries beyond one per slide end plus one are never examined.
    const int64_t examined = int64_t{slides < 1 ? 1 : slides} + 1;
    for (int64_t i = 0; i < examined; ++i) {
        const char* entry_end = find_byte(p, end, '|');
        if (!check_edge_set_entry(p, entry_end)) return false;
        if (entry_end == end) break;
        p = entry_end + 1;
    }
    return true;
}

#if ZEMBRA_FAST_PATHS
bool read_plain_slider(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                       const char* line_end, const ScanConstants* constants,
                       const char* input_end) {
    const char* p = cursor;
    const char* const e = line_end;
    // The letter, then at least one byte for the '|' of the first point; a
    // degree after 'B' starts with a digit and is declined below.
    if (e - p < 2 || !is_curve_letter(p[0]) || p[1] != '|') return false;
    if (counts->Sliders >= usable_capacity(out->Sliders.count, kSliderIndexLimit)) return false;
    const char curve_type = p[0];
    ++p;

    // Plain points only; a segment letter or any other text is declined.
    // p stays before e: both decoders leave it on a '|' or ',' inside the
    // line.
    const uint64_t entry_points = counts->PathPoints;
    const uint64_t point_capacity = usable_capacity(out->PathPoints.count, kPathIndexLimit);
    uint64_t points = entry_points;
    // The whole list from one 64-byte classification; a list that runs
    // past it goes on two points at a time.
    const uint64_t listed = decode_point_list(p, e, input_end, constants,
                                              out->PathPoints.items + points,
                                              point_capacity - points, &p);
    if (listed == 0) return false;
    points += listed;
    while (*p != ',') {
        if (point_capacity - points < 2) return false;
        const unsigned n = decode_path_points(p, e, input_end, constants,
                                              out->PathPoints.items + points, &p);
        if (n == 0) return false;
        points += n;
    }

    int64_t slides = 0;
    const char* after = decode_slide_count(p, e, input_end, &slides);
    if (after == nullptr || slides > kMaxSlides) return false;
    p = after;
    double length = 0.0;
    if (p < e) {
        if (*p != ',') return false;
        after = decode_slider_length(p, e, input_end, &length);
        if (after == nullptr) return false;
        p = after;
        if (p < e && *p != ',') return false;
    }

    const TextFields fields = split_text_fields(p, e, input_end);
    const int32_t slides_read = static_cast<int32_t>(slides);  // 0..9000
    // Most sliders end at the length, and most of the rest carry the
    // commonest texts ("d:d:d:d:" and "d:d|d:d"); these need no call.
    const StrView sample = fields.view(kHitSample);
    if (sample.size != 0 && !(sample.size == 8 && is_four_digit_list(sample.data)) &&
        !check_colon_list(sample, true)) {
        return false;
    }
    const StrView sets = fields.view(kEdgeSets);
    if (sets.size != 0 && !(sets.size == 7 && is_digit_pair_list(sets.data, 7)) &&
        !check_edge_sets(sets, slides_read)) {
        return false;
    }

    // No letter inside the path and no degree: the path has no segment.
    counts->PathPoints = points;
    store_slider(out, counts, object, entry_points, counts->PathSegments, curve_type, slides_read,
                 length, fields);
    return true;
}
#endif

bool read_slider_path(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                      const char* line_end, const ScanConstants* constants,
                      const char* input_end) {
    const char* p = cursor;
    const char* e = line_end;
    if (p >= e || !is_curve_letter(*p)) return false;
    PathRun run{};
    run.type = *p;
    ++p;
    if (!read_degree(run.type, &p, e, &run)) return false;
    // A slider whose record cannot be stored is rejected before any point
    // is written.
    if (counts->Sliders >= usable_capacity(out->Sliders.count, kSliderIndexLimit)) return false;

    const uint64_t entry_points = counts->PathPoints;
    const uint64_t entry_segments = counts->PathSegments;
    run.start = entry_points;
    if (!read_tail(out, counts, object, p, e, run, entry_points, entry_segments, constants,
                   input_end)) {
        counts->PathPoints = entry_points;
        counts->PathSegments = entry_segments;
        return false;
    }
    return true;
}

ZEMBRA_NAMESPACE_END
