// [HitObjects]: one object per line. Five common columns (x, y, time, type,
// hit sound), then columns that depend on the object's kind.
#include "hit_object_reader.h"

#include <cstring>

#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../base/digit_words.h"
#include "../fields/int_fields.h"
#include "fast_columns.h"
#include "fast_columns_avx2.h"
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

// The record as both routes build it from the five common columns.
ZEMBRA_INLINE HitObject make_object(float x, float y, double time, int32_t type,
                                    int32_t hit_sound) {
    HitObject o{};
    o.X = x;
    o.Y = y;
    o.Type = type;
    o.HitSound = hit_sound;
    o.Time = time;
    o.EndTime = 0.0;
    o.SliderIndex = -1;
    o.NewCombo = 0;
    o.ComboSkip = 0;
    o.HitSample = StrView{nullptr, 0};
    return o;
}

// The capacity of HitObjects is its count field on entry; the driver writes
// the real count only after the whole input.
ZEMBRA_INLINE bool object_fits(const Beatmap* out, const ElementCounts* counts) {
    return counts->HitObjects < out->HitObjects.count;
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
        case ObjectKind::Circle:
        case ObjectKind::Slider:
            o->NewCombo = (first_object || new_combo_bit || previous_spinner) ? 1 : 0;
            o->ComboSkip = new_combo_bit ? static_cast<uint8_t>((o->Type >> 4) & 7) : 0;
            o->EndTime = kind == ObjectKind::Circle ? o->Time : 0.0;
            break;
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
        case ObjectKind::None:
            break;  // never stored
    }
}

}  // namespace

bool check_colon_list(StrView view, bool short_form) {
    if (view.size == 0) return true;
    const char* p = view.data;
    const char* const end = p + view.size;
    // The two commonest texts pass without reading numbers.
    if (view.size == 3 && is_digit(p[0]) && p[1] == ':' && is_digit(p[2])) return true;
    if (view.size >= 8 && is_four_digit_list(p)) return true;

    const int last = short_form ? 2 : 4;
#if ZEMBRA_FAST_PATHS
    // Entries of 1 to 9 plain digits (always in range, no blanks, no sign),
    // each followed by ':', up to the last examined one: the list passes.
    // Anything else is judged from the start by the loop below.
    const char* q = p;
    for (int n = 1;; ++n) {
        const char* const digits = q;
        while (q < end && q - digits < 10 && is_digit(*q)) ++q;
        const ptrdiff_t count = q - digits;
        if (count == 0 || count > 9 || q == end || *q != ':') break;
        if (n == last) return true;
        ++q;
    }
#endif
    for (int n = 1;; ++n) {
        int64_t v = 0;
        const char* after = read_int_field(p, end, &v);
        if (after == p) return false;
        if (after == end) return n >= 2;
        if (*after != ':') return false;
        if (n == last) return true;  // the rest (a file name) is free text
        p = after + 1;
    }
}

bool read_hit_sample(const char* begin, const char* end, StrView* hit_sample) {
    const char* stop = find_byte(begin, end, ',');
    const StrView view{begin, static_cast<uint64_t>(stop - begin)};
    if (!check_colon_list(view, false)) return false;
    *hit_sample = view;
    return true;
}

bool read_hold_params(double start_time, const char* cursor, const char* line_end,
                      double* end_time, StrView* hit_sample) {
    const char* c = cursor;
    if (c == line_end || (line_end - c == 1 && *c == ',')) {
        *end_time = start_time;
        *hit_sample = StrView{nullptr, 0};
        return true;
    }
    if (*c != ',') return false;
    double value = 0.0;
    const char* after = read_double_field(c + 1, line_end, &value, kObjectTimeBound);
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
    if (!read_hit_sample(after + 1, line_end, &sample)) return false;
    *end_time = value;
    *hit_sample = sample;
    return true;
}

bool read_object_params(Beatmap* out, ElementCounts* counts, HitObject* object,
                        const char* cursor, const char* line_end, const ScanConstants* constants,
                        const char* input_end) {
    const char* c = cursor;
    switch (kind_of(object->Type)) {
        case ObjectKind::Circle: {
            if (c == line_end) return true;  // HitSample stays the null view
            if (*c != ',') return false;
            return read_hit_sample(c + 1, line_end, &object->HitSample);
        }
        case ObjectKind::Slider:
            if (c >= line_end || *c != ',') return false;
            return read_slider_path(out, counts, object, c + 1, line_end, constants, input_end);
        case ObjectKind::Spinner: {
            if (c >= line_end || *c != ',') return false;
            double end_time = 0.0;
            const char* after = read_double_field(c + 1, line_end, &end_time, kObjectTimeBound);
            if (after == c + 1) return false;
            const char* sample_begin = after;
            if (after < line_end) {
                if (*after != ',') return false;
                sample_begin = after + 1;
            }
            StrView sample;
            if (!read_hit_sample(sample_begin, line_end, &sample)) return false;
            object->EndTime = end_time;
            object->HitSample = sample;
            return true;
        }
        case ObjectKind::Hold: {
            double end_time = 0.0;
            StrView sample;
            if (!read_hold_params(object->Time, c, line_end, &end_time, &sample)) return false;
            object->EndTime = end_time;
            object->HitSample = sample;
            return true;
        }
        case ObjectKind::None:
            break;
    }
    return false;
}

namespace {

// The five common columns as the general reader reads them. Returns the
// position after the hit sound and its blanks (a ',' or line_end), or
// nullptr when a column cannot be read.
struct CommonColumns {
    float x, y;
    double time;
    int64_t type, hit_sound;
};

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

// The record as both routes build it from the five common columns;
// read_int_field keeps both integers inside the int32 range.
ZEMBRA_INLINE HitObject make_object(const CommonColumns& c) {
    return make_object(c.x, c.y, c.time, static_cast<int32_t>(c.type),
                       static_cast<int32_t>(c.hit_sound));
}

}  // namespace

bool parse_hit_object_line(Beatmap* out, ElementCounts* counts, const char* line_begin,
                           const char* line_end, const ScanConstants* constants,
                           const char* input_end, HitObject* object) {
    CommonColumns columns;
    const char* after = read_common_columns(line_begin, line_end, out->FormatVersion, &columns);
    if (after == nullptr) return false;
    ++out->GeneralObjectLines;

    HitObject o = make_object(columns);
    // A full array rejects the line before a slider can write anything.
    if (!object_fits(out, counts)) return false;
    if (!read_object_params(out, counts, &o, after, line_end, constants, input_end)) return false;
    *object = o;
    return true;
}

namespace {

#if ZEMBRA_FAST_PATHS
// The end time of a spinner or a hold when one to seven plain digits follow
// the ',' at `comma` (comma < line_end): stores their value and returns the
// position after them, where read_double_field (comma + 1, line_end) would
// stop too, the next byte being no digit, blank, '.' or exponent the
// callers accept. Returns nullptr to decline.
ZEMBRA_INLINE const char* read_plain_end_time(const char* comma, const char* line_end,
                                              const char* input_end, double* end_time) {
    const char* digits = comma + 1;
    const uint64_t w = load_u64_bounded(digits, input_end);
    const unsigned n = count_leading_digits(w);
    if (n < 1 || n > 7 || static_cast<ptrdiff_t>(n) > line_end - digits) return nullptr;
    *end_time = static_cast<double>(digits_value8(w, n));
    return digits + n;
}
#endif

// The fast route's completion: the two commonest circle endings, and
// spinners and holds with a plain end time, need no column reader;
// everything else goes through read_object_params.
ZEMBRA_INLINE bool complete_fast_object(Beatmap* out, ElementCounts* counts, HitObject* object,
                                        ObjectKind kind, const char* terminator, const char* line_end,
                                        const ScanConstants* constants, const char* input_end) {
#if ZEMBRA_FAST_PATHS
    if (kind == ObjectKind::Circle) {
        if (terminator == line_end) return true;  // HitSample stays the null view
        if (check_circle_sample_ending(terminator, line_end)) {
            object->HitSample = StrView{terminator + 1, 8};
            return true;
        }
        // Any other sample that ends within 32 bytes: one load bounded by
        // the input end finds the comma that ends it (bits at or past the
        // line end are cut away), then the same check as read_hit_sample.
        const char* sample = terminator + 1;
        if (*terminator == ',' && sample < line_end && line_end - sample <= 32) {
            const uint32_t commas =
                eq_mask(load_block(sample, input_end), ',') & low_bits32(line_end - sample);
            const char* stop = commas != 0 ? sample + _tzcnt_u32(commas) : line_end;
            const StrView view{sample, static_cast<uint64_t>(stop - sample)};
            if (!check_colon_list(view, false)) return false;
            object->HitSample = view;
            return true;
        }
    } else if (kind == ObjectKind::Slider) {
        // Most slider tails are read in one call; any other tail, and any
        // tail the line would fail, goes through the full reader.
        if (terminator < line_end && *terminator == ',' &&
            read_plain_slider(out, counts, object, terminator + 1, line_end, constants, input_end)) {
            return true;
        }
    } else if (terminator < line_end && *terminator == ',') {
        // ",end" then the line end or ",sample" (spinners); ",end:sample"
        // (holds). The sample is judged as read_object_params judges it.
        double end_time = 0.0;
        const char* after = read_plain_end_time(terminator, line_end, input_end, &end_time);
        const char* sample_begin = nullptr;
        if (after != nullptr) {
            if (kind == ObjectKind::Spinner) {
                if (after == line_end) sample_begin = after;
                else if (*after == ',') sample_begin = after + 1;
            } else if (kind == ObjectKind::Hold && after < line_end && *after == ':') {
                sample_begin = after + 1;
            }
        }
        if (sample_begin != nullptr) {
            StrView sample;
            if (!read_hit_sample(sample_begin, line_end, &sample)) return false;
            object->EndTime = end_time;
            object->HitSample = sample;
            return true;
        }
    }
#else
    (void)kind;
#endif
    return read_object_params(out, counts, object, terminator, line_end, constants, input_end);
}

#if ZEMBRA_FAST_PATHS
// The record of a fast-shape line before finishing, as make_object builds
// it, with x, y, type and hit sound taken from the decoder's lanes at once.
ZEMBRA_INLINE HitObject make_fast_object(const FastBlock& block) {
    HitObject o;
    const __m128i head = fast_block_head(block);
    std::memcpy(&o, &head, sizeof head);  // X, Y, Type, HitSound
    o.Time = static_cast<double>(block.time);
    o.EndTime = 0.0;
    o.SliderIndex = -1;
    o.NewCombo = 0;
    o.ComboSkip = 0;
    o.Padding[0] = 0;
    o.Padding[1] = 0;
    o.HitSample = StrView{nullptr, 0};
    return o;
}
#endif

}  // namespace

const char* read_hit_objects(Beatmap* out, ElementCounts* counts, const char* begin,
                             const char* end, const ScanConstants* constants,
                             int32_t time_offset) {
    // The flag follows the last stored object, also across sections.
    bool previous_spinner =
        counts->HitObjects != 0 &&
        is_spinner_type(out->HitObjects.items[counts->HitObjects - 1].Type);
    uint32_t fast_lines = 0;
    uint32_t rejected = 0;
#if ZEMBRA_FAST_PATHS
    const FastShapeRegisters shape = load_fast_shape_registers(constants);
#endif

    const char* q = begin;
    while (q < end) {
        HitObject object;
        ObjectKind kind;
#if ZEMBRA_FAST_PATHS
        // One 32-byte load at the line start serves the line-end search and
        // the fast shape test. A short final block is copied out, so nothing
        // at or past `end` is loaded; its zero padding holds no line end.
        // Only a line longer than 32 bytes searches on for its end.
        const __m256i bytes = ZEMBRA_LIKELY(end - q >= 32)
                                  ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))
                                  : load_block(q, end);
        const uint32_t ends = line_end_mask(bytes);
        const char* eol;
        if (ZEMBRA_LIKELY(ends != 0)) {
            eol = q + _tzcnt_u32(ends);
        } else if (ZEMBRA_LIKELY(end - q >= 96)) {
            // A longer line (a slider, mostly) looks at its next 64 bytes in
            // one step: whether such a line ends within 64 or within 96 bytes
            // is even odds, and a search loop that stopped after one block
            // or two was mispredicted on every other slider.
            const uint64_t more = join_masks(
                line_end_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32))),
                line_end_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 64))));
            eol = more != 0 ? q + 32 + _tzcnt_u64(more) : find_line_end(q + 96, end);
        } else {
            eol = end - q > 32 ? find_line_end(q + 32, end) : end;
        }
        const char* next = next_line(eol, end);
        FastBlock block;
        const bool fast_shape = decode_fast_block(bytes, eol - q, shape, &block);
#else
        const char* eol = find_line_end(q, end);
        const char* next = next_line(eol, end);
        FastColumns fast;
        const bool fast_shape = decode_fast_columns(q, eol, end, constants, &fast);
#endif
        if (fast_shape) {
#if ZEMBRA_FAST_PATHS
            const uint64_t time = block.time;
            const char* terminator = q + block.terminator;
#else
            const uint64_t time = fast.time;
            const char* terminator = fast.terminator;
#endif
            // A fast-shape time above the range is rejected as the general
            // reader would reject it, and counts on neither route.
            if (time > static_cast<uint64_t>(kObjectTimeBound)) {
                ++rejected;
                q = next;
                continue;
            }
#if ZEMBRA_FAST_PATHS
            object = make_fast_object(block);
#else
            // With the fast paths off, the shape only decides which counter
            // the line goes to: its columns are read by the general readers,
            // the definition the decoder's values must equal.
            CommonColumns columns;
            const char* after = read_common_columns(q, eol, out->FormatVersion, &columns);
            if (after == nullptr || after != terminator) {
                // Never for a line of the fast shape with a time in range.
                ++rejected;
                q = next;
                continue;
            }
            object = make_object(columns);
#endif
            ++fast_lines;
            kind = kind_of(object.Type);
            if (!object_fits(out, counts) ||
                !complete_fast_object(out, counts, &object, kind, terminator, eol, constants, end)) {
                ++rejected;
                q = next;
                continue;
            }
        } else {
            if (is_line_end_byte(*q)) {
                ++q;
                continue;
            }
            if (is_section_header(q, eol)) break;
            if (is_blank_or_comment(q, eol)) {
                q = next;
                continue;
            }
            if (!parse_hit_object_line(out, counts, q, eol, constants, end, &object)) {
                ++rejected;
                q = next;
                continue;
            }
            kind = kind_of(object.Type);
        }
        finish_object(&object, kind, time_offset, counts->HitObjects == 0, previous_spinner);
        out->HitObjects.items[counts->HitObjects] = object;
        ++counts->HitObjects;
        previous_spinner = kind == ObjectKind::Spinner;
        q = next;
    }
    out->FastObjectLines += fast_lines;
    out->RejectedLines += rejected;
    return q;
}

ZEMBRA_NAMESPACE_END
