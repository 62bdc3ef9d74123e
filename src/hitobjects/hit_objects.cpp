// [HitObjects]: one object per line. Five common columns (x, y, time, type,
// hit sound), then columns that depend on the object's kind.
//
// One route for every line, a fast decoder in front of each piece, each
// falling back to its general reader on its own: the common columns
// (fast_columns.h), the hit sample, the end time of a spinner or hold, and
// the slider's point list, slide count, length and text fields
// (slider_path.cpp). The line walk (object_lines.h) is kept apart from it.
#include "hit_object_reader.h"

#include "../base/digit_words.h"
#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../fields/int_fields.h"
#include "colon_lists.h"
#include "fast_columns.h"
#include "object_lines.h"
#include "slider_path.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

enum class ObjectKind : uint8_t { None, Circle, Slider, Spinner, Hold };

ZEMBRA_INLINE ObjectKind kind_of(int32_t type) {
    if (type & kTypeCircle) return ObjectKind::Circle;
    if (type & kTypeSlider) return ObjectKind::Slider;
    if (type & kTypeSpinner) return ObjectKind::Spinner;
    if (type & kTypeHold) return ObjectKind::Hold;
    return ObjectKind::None;
}

ZEMBRA_INLINE bool is_spinner_type(int32_t type) { return kind_of(type) == ObjectKind::Spinner; }

// The record as the general route builds it from the five common columns;
// read_int_field keeps both integers inside the int32 range.
ZEMBRA_INLINE HitObject make_object(const CommonColumns& c) {
    HitObject o{};
    o.X = c.x;
    o.Y = c.y;
    o.Type = static_cast<int32_t>(c.type);
    o.HitSound = static_cast<int32_t>(c.hit_sound);
    o.Time = c.time;
    o.EndTime = 0.0;
    o.SliderIndex = -1;
    o.NewCombo = 0;
    o.ComboSkip = 0;
    o.HitSample = StrView{nullptr, 0};
    return o;
}

ZEMBRA_INLINE double later_of(double a, double b) { return a > b ? a : b; }

// Time offset, combo fields and end times; the kind-specific position of a
// spinner.
// kind is kind_of(o->Type), taken once per line by the caller.
ZEMBRA_INLINE void finish_object(HitObject* o, ObjectKind kind, int32_t time_offset,
                                 bool first_object, bool previous_spinner) {
    const double offset = static_cast<double>(time_offset);
    o->Time = offset + o->Time;
    const bool new_combo_bit = (o->Type & kTypeNewCombo) != 0;
    switch (kind) {
        case ObjectKind::Spinner:
            o->X = 256.0f;
            o->Y = 192.0f;
            o->NewCombo = new_combo_bit ? 1 : 0;
            o->ComboSkip = 0;
            o->EndTime = later_of(o->EndTime + offset, o->Time);
            break;
        case ObjectKind::Hold:
            o->NewCombo = 0;
            o->ComboSkip = 0;
            o->EndTime = later_of(o->EndTime + offset, o->Time);
            break;
        default:  // a circle or a slider: a line of no kind is never stored
            o->NewCombo = (first_object || new_combo_bit || previous_spinner) ? 1 : 0;
            // A mask, not a branch: the bit is set on a random share of lines.
            o->ComboSkip = static_cast<uint8_t>((o->Type >> 4) & 7 & -int32_t{new_combo_bit});
            o->EndTime = kind == ObjectKind::Circle ? o->Time : 0.0;
            break;
    }
}

// An end time of one to seven plain digits after the ',' before begin,
// followed by the line end, ',' or ':': stores the value and returns the
// position after the digits, where read_double_field (begin, line_end)
// stops too. Returns nullptr to decline.
ZEMBRA_INLINE const char* decode_plain_end_time(const char* begin, const char* line_end,
                                                const char* input_end, double* end_time) {
    if constexpr (!kFastDecoders) return nullptr;
    // The digits end inside the line: line_end holds a CR or LF, or is the
    // input's end, past which the bounded load reads zeros.
    const uint64_t w = load_u64_bounded(begin, input_end);
    const unsigned n = count_leading_digits(w);
    if (n < 1 || n > 7) return nullptr;
    const char* after = begin + n;
    if (after < line_end && *after != ',' && *after != ':') return nullptr;
    *end_time = static_cast<double>(digits_value8(w, n));
    return after;
}

// The end time of a spinner or hold from begin: blanks, a bounded double,
// blanks. Returns the position after them, or begin.
ZEMBRA_INLINE const char* read_end_time(const char* begin, const char* line_end,
                                        const char* input_end, double* end_time) {
    if (const char* after = decode_plain_end_time(begin, line_end, input_end, end_time)) {
        return after;
    }
    return read_double_field(begin, line_end, end_time, kObjectTimeBound);
}

}  // namespace

const char* read_common_columns(const char* line_begin, const char* line_end, int32_t version,
                                CommonColumns* c) {
    const char* p = line_begin;
    const char* e = line_end;
    const char* after;

    c->x = 0.0f;
    after = read_float_field(p, e, &c->x, kPositionBound);
    if (after == p || after >= e || *after != ',') return nullptr;
    p = after + 1;

    c->y = 0.0f;
    after = read_float_field(p, e, &c->y, kPositionBound);
    if (after == p || after >= e || *after != ',') return nullptr;
    p = after + 1;

    c->time = 0.0;
    after = read_double_field(p, e, &c->time, kObjectTimeBound);
    if (after == p || after >= e || *after != ',') return nullptr;
    p = after + 1;

    c->type = 0;
    after = read_int_field(p, e, &c->type);
    if (after == p || after >= e || *after != ',') return nullptr;
    p = after + 1;

    c->hit_sound = 0;
    after = read_int_field(p, e, &c->hit_sound);
    if (after == p || (after < e && *after != ',')) return nullptr;

    if (version < kFractionalPositionsVersion) {
        c->x = truncate_position(c->x);
        c->y = truncate_position(c->y);
    }
    return after;
}

namespace {

// The hit-sample column from begin to the next ',' or line_end, checked with
// the long form of check_colon_list.
ZEMBRA_INLINE bool read_hit_sample(const char* begin, const char* line_end, const char* input_end,
                                   StrView* hit_sample) {
    if (check_sample_ending(begin, line_end)) {
        *hit_sample = StrView{begin, 8};
        return true;
    }
    const char* stop = find_byte_in_line(begin, line_end, input_end, ',');
    const StrView view{begin, static_cast<uint64_t>(stop - begin)};
    if (!check_colon_list(view, false)) return false;
    *hit_sample = view;
    return true;
}

// A spinner's sixth column: the end time, then the line end or ',' and the
// hit sample. c is right after column 5: its ',' or line_end.
ZEMBRA_NOINLINE bool read_spinner_params(HitObject* object, const char* c, const char* line_end,
                                         const char* input_end) {
    if (c == line_end) return false;
    double end_time = 0.0;
    const char* after = read_end_time(c + 1, line_end, input_end, &end_time);
    if (after == c + 1) return false;
    const char* sample_begin = after;
    if (after < line_end) {
        if (*after != ',') return false;
        sample_begin = after + 1;
    }
    StrView sample;
    if (!read_hit_sample(sample_begin, line_end, input_end, &sample)) return false;
    object->EndTime = end_time;
    object->HitSample = sample;
    return true;
}

// A hold note's sixth column: end time, then optionally ':' and the hit
// sample. Without an end time the start time is the answer. cursor is right
// after column 5: its ',' or line_end.
ZEMBRA_NOINLINE bool read_hold_params(double start_time, const char* cursor, const char* line_end,
                                      const char* input_end, double* end_time,
                                      StrView* hit_sample) {
    const char* c = cursor;
    if (line_end - c <= 1) {  // no column, or an empty one ending the line
        *end_time = start_time;
        *hit_sample = StrView{nullptr, 0};
        return true;
    }
    double value = 0.0;
    const char* after = read_end_time(c + 1, line_end, input_end, &value);
    if (after == c + 1) return false;
    if (after == line_end) {
        *end_time = value;
        *hit_sample = StrView{line_end, 0};
        return true;
    }
    if (*after == ',') {
        // A comma ends the column; whatever follows is not looked at.
        *end_time = value;
        *hit_sample = StrView{nullptr, 0};
        return true;
    }
    if (*after != ':') return false;
    StrView sample;
    if (!read_hit_sample(after + 1, line_end, input_end, &sample)) return false;
    *end_time = value;
    *hit_sample = sample;
    return true;
}

// What follows column 5, by the object's kind. cursor is right after column
// 5: its ',' or line_end (both routes stop only there). Fills EndTime,
// HitSample and, for a slider, SliderIndex; answers false when the line is
// to be rejected (a slider then leaves every count as it was).
ZEMBRA_INLINE bool read_object_params(Beatmap* out, ElementCounts* counts, HitObject* object,
                                      ObjectKind kind, const char* cursor, const char* line_end,
                                      const char* input_end) {
    const char* c = cursor;
    switch (kind) {
        case ObjectKind::Circle:
            if (c == line_end) return true;  // HitSample stays the null view
            return read_hit_sample(c + 1, line_end, input_end, &object->HitSample);
        case ObjectKind::Slider:
            if (c == line_end) return false;
            return read_slider_path(out, counts, object, c + 1, line_end, input_end);
        case ObjectKind::Spinner:
            return read_spinner_params(object, c, line_end, input_end);
        case ObjectKind::Hold: {
            double end_time = 0.0;
            StrView sample;
            if (!read_hold_params(object->Time, c, line_end, input_end, &end_time, &sample)) {
                return false;
            }
            object->EndTime = end_time;
            object->HitSample = sample;
            return true;
        }
        case ObjectKind::None:
            break;
    }
    return false;
}

// The common columns of a line that has the fast shape: by the fast
// decoder, or, when it declines, by the general readers. Those accept every
// fast-shape line (plain digits of bounded widths, the time checked just
// before) and stop at the terminator the shape test found, so their answer
// needs no check here; the differential tests and fuzzing hold the two
// libraries, which take the two routes, to the same result. False rejects
// the line: a time above the range, rejected as the general reader would.
ZEMBRA_INLINE bool read_fast_shape_columns(const ObjectLine& line, const FastColumns& fast,
                                           int32_t version, HitObject* object) {
    if (fast.time > static_cast<uint64_t>(kObjectTimeBound)) return false;
    if (ZEMBRA_LIKELY(take_fast_columns(fast, object))) return true;
    CommonColumns columns;
    read_common_columns(line.begin, line.end, version, &columns);
    *object = make_object(columns);
    return true;
}

// The common columns of any other object line by the general readers,
// counted in GeneralObjectLines. Returns the position after column 5, or
// nullptr to reject the line. Out of line: few lines come here.
ZEMBRA_NOINLINE const char* read_general_columns(Beatmap* out, const ObjectLine& line,
                                                 HitObject* object) {
    CommonColumns columns;
    const char* after = read_common_columns(line.begin, line.end, out->FormatVersion, &columns);
    if (after == nullptr) return nullptr;
    ++out->GeneralObjectLines;
    *object = make_object(columns);
    return after;
}

}  // namespace

const char* read_hit_objects(const char* begin, const char* end, Beatmap* out, ParseState* state) {
    ElementCounts* counts = &state->ElementCounts;
    // The hit-object count, the array and its capacity stay in registers
    // for the whole section: this loop alone changes the count, and the
    // calls it makes (a slider's tail) would otherwise have them reloaded
    // on every line.
    HitObject* const items = out->HitObjects.items;
    // The capacity is the count field on entry; the driver writes the real
    // count only after the whole input.
    const uint64_t capacity = out->HitObjects.count;
    uint64_t stored = counts->HitObjects;
    const int32_t time_offset = state->TimeOffset;
    // The flag follows the last stored object, also across sections.
    bool previous_spinner = stored != 0 && is_spinner_type(items[stored - 1].Type);
    uint32_t fast_lines = 0;
    uint32_t rejected = 0;
    const char* q = begin;
    while (q < end) {
        const ObjectLine line = scan_object_line(q, end);
        q = line.next;
        HitObject object;
        const char* after;  // right after column 5
        FastColumns fast;
        if (decode_fast_columns(line, &fast)) {
            // A fast-shape line out of range counts on neither route.
            if (!read_fast_shape_columns(line, fast, out->FormatVersion, &object)) {
                ++rejected;
                continue;
            }
            ++fast_lines;
            after = fast.terminator;
        } else {
            if (is_line_end_byte(*line.begin)) {
                q = line.begin + 1;
                continue;
            }
            if (is_section_header(line.begin, line.end)) {
                q = line.begin;
                break;
            }
            if (is_blank_or_comment(line.begin, line.end)) continue;
            after = read_general_columns(out, line, &object);
            if (after == nullptr) {
                ++rejected;
                continue;
            }
        }
        const ObjectKind kind = kind_of(object.Type);
        // A full array rejects the line before a slider can write anything.
        if (stored >= capacity ||
            !read_object_params(out, counts, &object, kind, after, line.end, end)) {
            ++rejected;
            continue;
        }
        finish_object(&object, kind, time_offset, stored == 0, previous_spinner);
        items[stored] = object;
        ++stored;
        previous_spinner = kind == ObjectKind::Spinner;
    }
    counts->HitObjects = stored;
    out->FastObjectLines += fast_lines;
    out->RejectedLines += rejected;
    return q;
}

ZEMBRA_NAMESPACE_END
