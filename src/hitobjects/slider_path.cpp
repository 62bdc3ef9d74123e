// Slider tails in one forward pass: control points go straight into
// PathPoints and closed runs into PathSegments as they are read; a tail that
// fails later is undone by restoring the two running counts, so nothing needs
// a buffer or a counting pre-pass.
#include "slider_path.h"

#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../fields/int_fields.h"
#include "../format/curve_letters.h"
#include "../format/int_scan.h"
#include "colon_lists.h"
#include "object_columns.h"
#include "slider_fast_path.h"
#include "slider_text_fields.h"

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

// The typed run being read: its letter, degree and first point (an index in
// PathPoints).
struct PathRun {
    char type;
    uint32_t degree;
    bool has_degree;
    uint64_t start;
};

// The degree letter directly followed by a digit carries a degree of 1 to 2147483647.
// Moves *p past the degree and its trailing blanks. False on a bad degree;
// true (with no degree) when no digit follows.
ZEMBRA_INLINE bool read_degree(char letter, const char** p, const char* e, PathRun* run) {
    run->has_degree = false;
    run->degree = 0;
    // The letter is tested last: which letter a slider has is unpredictable,
    // while a digit after it almost never comes.
    if (*p >= e || !is_digit(**p) || letter != kDegreeLetter) return true;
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

}  // namespace

const char* read_path_point(const char* sep, const char* e, bool whole, bool after_letter,
                            const char* input_end, PathPoint* point) {
    // A point after a segment letter misses the two-point window; it gets a
    // 16-byte window of its own.
    if (after_letter) {
        if (const char* t = decode_path_point16(sep, e, input_end, point)) return t;
    }
    const char* p = sep + 1;
    const char* after = decode_coordinate(p, e, input_end, &point->X);
    if (after == nullptr) after = read_coordinate(p, e, whole, &point->X);
    if (after == p || after >= e || *after != ':') return nullptr;
    p = after + 1;
    after = decode_coordinate(p, e, input_end, &point->Y);
    if (after == nullptr) after = read_coordinate(p, e, whole, &point->Y);
    if (after == p) return nullptr;
    return after;
}

namespace {

// One point of the list from the '|' at p, with a segment letter and degree
// in front of it, blanks, signs, fractions or exponents: everything the
// point decoders decline. Kept out of line, so that the list loop stays
// small for the plain points that make up nearly every list. Returns the
// position after the point, or nullptr.
ZEMBRA_NOINLINE const char* read_general_point(Beatmap* out, ElementCounts* counts, const char* p,
                                               const char* e, const char* input_end, PathRun* run,
                                               uint64_t entry_points) {
    const bool typed_runs = out->FormatVersion >= kTypedSegmentsVersion;
    const uint64_t point_capacity = usable_capacity(out->PathPoints.count, kPathIndexLimit);
    ++p;
    bool pending = false;
    PathRun next_run{};
    if (typed_runs && p < e && is_curve_letter(*p)) {
        next_run.type = *p;
        ++p;
        if (!read_degree(next_run.type, &p, e, &next_run)) return nullptr;
        if (p >= e || *p != '|') return nullptr;
        ++p;
        pending = true;
    }
    PathPoint point;
    p = read_path_point(p - 1, e, !typed_runs, pending, input_end, &point);
    if (p == nullptr) return nullptr;
    if (counts->PathPoints >= point_capacity) return nullptr;
    out->PathPoints.items[counts->PathPoints] = point;
    ++counts->PathPoints;
    if (pending) {
        // The point after a letter ends the open run and starts the new one.
        if (!close_run(out, counts, *run, entry_points)) return nullptr;
        next_run.start = counts->PathPoints - 1;
        *run = next_run;
    }
    return p;
}

// The point list, ('|' [letter [degree] '|'] x ':' y)* ',', from the '|'
// or ',' at *cursor. Points go to PathPoints, runs closed by a letter to
// PathSegments; *run is the run still open at the end. On true *cursor is
// the ',' that ends the list. Any false leaves the counts for the caller to
// restore.
ZEMBRA_INLINE bool read_point_list(Beatmap* out, ElementCounts* counts, const char** cursor,
                                   const char* e, const char* input_end, PathRun* run,
                                   uint64_t entry_points) {
    const char* p = *cursor;
    const uint64_t point_capacity = usable_capacity(out->PathPoints.count, kPathIndexLimit);
    // A list of plain points comes, wholly or for the most part, from one
    // 64-byte classification; the loop goes on from where it stopped.
    if (p < e && *p == '|') {
        counts->PathPoints +=
            decode_point_list(p, e, input_end, out->PathPoints.items + counts->PathPoints,
                              point_capacity - counts->PathPoints, &p);
    }
    for (;;) {
        if (p >= e) return false;
        if (*p == ',') break;
        if (*p != '|') return false;
        // Up to two plain points from one window. A '|' followed by a
        // segment letter never decodes here (a letter is not a digit).
        if (point_capacity - counts->PathPoints >= 2) {
            const unsigned n = decode_path_points(
                p, e, input_end, out->PathPoints.items + counts->PathPoints, &p);
            if (ZEMBRA_LIKELY(n != 0)) {
                counts->PathPoints += n;
                continue;
            }
        }
        p = read_general_point(out, counts, p, e, input_end, run, entry_points);
        if (p == nullptr) return false;
    }
    *cursor = p;
    return true;
}

// The slide count after the ',' at p, then the length when the line goes
// on. The slide count is required; 0 and negatives are kept for the edge
// sets. Returns the position after them (a ',' or e), or nullptr.
ZEMBRA_INLINE const char* read_slides_and_length(const char* p, const char* e,
                                                 const char* input_end, int64_t* slides,
                                                 double* length) {
    const char* after = decode_slide_count(p, e, input_end, slides);
    if (ZEMBRA_UNLIKELY(after == nullptr)) {
        after = read_int_field(p + 1, e, slides);
        if (after == p + 1) return nullptr;
    }
    if (*slides > kMaxSlides) return nullptr;
    p = after;
    if (p >= e) return p;
    if (*p != ',') return nullptr;
    after = decode_slider_length(p, e, input_end, length);
    if (ZEMBRA_UNLIKELY(after == nullptr)) {
        after = read_double_field(p + 1, e, length, kLengthBound);
        if (after == p + 1) return nullptr;
    }
    if (after < e && *after != ',') return nullptr;
    return after;
}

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
    TextFields fields{{nullptr, nullptr, nullptr}, {0, 0, 0}};
    if (p >= e) return fields;
    if (ZEMBRA_LIKELY(split_short_text_fields(p, e, input_end, &fields))) return fields;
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
ZEMBRA_INLINE bool read_tail(Beatmap* out, ElementCounts* counts, HitObject* object, const char* p,
                             const char* e, PathRun run, uint64_t entry_points,
                             uint64_t entry_segments, const char* input_end) {
    const char curve_type = run.type;
    const bool first_has_degree = run.has_degree;
    if (!read_point_list(out, counts, &p, e, input_end, &run, entry_points)) return false;

    int64_t slides = 0;
    double length = 0.0;
    p = read_slides_and_length(p, e, input_end, &slides, &length);
    if (p == nullptr) return false;

    const TextFields fields = split_text_fields(p, e, input_end);
    if (!check_colon_list(fields.view(kHitSample), true)) return false;
    const int32_t slides_read = static_cast<int32_t>(slides);  // -2147483647..9000
    if (!check_edge_sets(fields.view(kEdgeSets), slides_read)) return false;

    // The last run is recorded when the path has typed runs at all: a
    // single letter without a degree needs no segment.
    const bool typed_runs = out->FormatVersion >= kTypedSegmentsVersion;
    if (typed_runs && (counts->PathSegments != entry_segments || first_has_degree)) {
        if (!close_run(out, counts, run, entry_points)) return false;
    }

    store_slider(out, counts, object, entry_points, entry_segments, curve_type, slides_read, length,
                 fields);
    return true;
}

}  // namespace

bool check_edge_sets_rest(StrView view, int32_t slides) {
    const char* p = view.data;
    const char* const end = p + view.size;
    if (view.size == 7 && is_digit(p[0]) && p[1] == ':' && is_digit(p[2]) && p[3] == '|' &&
        is_digit(p[4]) && p[5] == ':' && is_digit(p[6])) {
        return true;
    }
    // Any number of "d:d" entries: every entry passes, so it does not matter
    // how many of them the slide count would have examined.
    if (view.size % 4 == 3 && view.size >= 7 && is_digit_pair_list(p, view.size)) return true;
    // Entries beyond one per slide end plus one are never examined. Each is
    // a long-form colon list.
    const int64_t examined = int64_t{slides < 1 ? 1 : slides} + 1;
    for (int64_t i = 0; i < examined; ++i) {
        const char* entry_end = find_byte(p, end, '|');
        const StrView entry{p, static_cast<uint64_t>(entry_end - p)};
        if (!check_colon_list(entry, false)) return false;
        if (entry_end == end) break;
        p = entry_end + 1;
    }
    return true;
}

bool read_slider_path(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                      const char* line_end, const char* input_end) {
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
    if (!read_tail(out, counts, object, p, e, run, entry_points, entry_segments, input_end)) {
        counts->PathPoints = entry_points;
        counts->PathSegments = entry_segments;
        return false;
    }
    return true;
}

ZEMBRA_NAMESPACE_END
