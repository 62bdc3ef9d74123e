// [TimingPoints]: one record per line, eight comma-separated columns of which
// only the first two are required.
#include "timing_points.h"

#include <cmath>
#include <limits>

#include "../base/bit_masks.h"
#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../fields/int_fields.h"
#include "section_readers.h"
#include "timing_fast_path.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr double kTimeBound = 2147483647.0;

// Where the commas of one line are found: a precomputed 64-bit mask for a
// short line, a forward block search for a long one. Both answer the first
// comma at or after p, or the line end.
struct CommaFinder {
    const char* line_begin;
    const char* line_end;
    uint64_t mask;
    bool use_mask;

    const char* next(const char* p) const {
        if (use_mask) {
            // Clear the bits below p; the lowest remaining bit is the comma.
            const uint64_t rest = mask & ~low_bits64(p - line_begin);
            return rest == 0 ? line_end : line_begin + __builtin_ctzll(rest);
        }
        return find_byte(p, line_end, ',');
    }
};

ZEMBRA_INLINE bool ascii_lower_equals(char c, char lower) {
    return static_cast<char>(c | 0x20) == lower;
}

// Columns 3 to 8, already known to be non-empty [begin, col_end). Answers
// false when the column rejects the line.
bool read_optional_column(int column, const char* begin, const char* col_end, TimingPoint* tp) {
    if (column == 7) {
        // Only the first byte counts: "1abc" is 1, " 1" and "true" are 0.
        tp->Uninherited = *begin == '1' ? 1 : 0;
        return true;
    }
    int64_t v = 0;
    const char* after = read_int_field(begin, col_end, &v);
    if (column == 3 && *begin == '0') {
        // A meter written with a leading zero never rejects the line: it is
        // the value when the column is one clean integer, else the default.
        tp->Meter = after == col_end ? static_cast<int32_t>(v) : 4;
        return true;
    }
    if (after == begin || after != col_end) return false;
    const int32_t value = static_cast<int32_t>(v);  // read_int_field keeps it in int32 range
    switch (column) {
        case 3:
            if (value < 1) return false;
            tp->Meter = value;
            break;
        case 4: tp->SampleSet = value; break;
        case 5: tp->SampleIndex = value; break;
        case 6: tp->Volume = value; break;
        default: tp->Effects = value; break;
    }
    return true;
}

}  // namespace

uint64_t comma_mask64(const char* line_begin, const char* line_end, const char* input_end) {
    return byte_mask64(line_begin, line_end, input_end, ',');
}

const char* read_beat_length(const char* begin, const char* end, double* out) {
    const char* p = skip_blanks(begin, end);
    const char* letters = p;
    if (letters < end && (*letters == '+' || *letters == '-')) ++letters;
    if (end - letters >= 3 && ascii_lower_equals(letters[0], 'n') &&
        ascii_lower_equals(letters[1], 'a') && ascii_lower_equals(letters[2], 'n')) {
        // The sign of a NaN is dropped: inherited points store a positive one.
        *out = std::numeric_limits<double>::quiet_NaN();
        return skip_blanks(letters + 3, end);
    }
    double value = 0.0;
    const char* after = scan_double(p, end, &value);
    if (after == p || !(std::fabs(value) <= kTimeBound)) return begin;
    *out = value;
    return skip_blanks(after, end);
}

bool parse_timing_point_line(const char* line_begin, const char* line_end, uint64_t comma_mask,
                             int32_t time_offset, TimingPoint* out) {
    const CommaFinder commas{line_begin, line_end, comma_mask,
                             line_end - line_begin <= kCommaMaskLineLimit};

    // Column 1: the time, then blanks, then the comma.
    const char* p = skip_blanks(line_begin, line_end);
    double time = 0.0;
    const char* after = scan_double(p, line_end, &time);
    if (after == p || !(std::fabs(time) <= kTimeBound)) return false;
    p = skip_blanks(after, line_end);
    if (p >= line_end || *p != ',') return false;

    // Column 2: the beat length.
    double beat_length = 0.0;
    after = read_beat_length(p + 1, line_end, &beat_length);
    if (after == p + 1) return false;
    p = after;

    TimingPoint tp{};
    tp.BeatLength = beat_length;
    tp.Meter = 4;
    tp.SampleSet = 0;
    tp.SampleIndex = 0;
    tp.Volume = 100;
    tp.Uninherited = 1;
    tp.Effects = 0;

    // Columns 3 to 8: each optional from the end, none may be empty. What
    // follows column 8 is ignored.
    for (int column = 3; column <= 8 && p < line_end; ++column) {
        if (*p != ',') return false;
        const char* col_begin = p + 1;
        const char* col_end = commas.next(col_begin);
        if (col_end == col_begin) return false;
        if (!read_optional_column(column, col_begin, col_end, &tp)) return false;
        p = col_end;
    }

    if (tp.Uninherited == 1 && std::isnan(tp.BeatLength)) return false;
    if (tp.SampleSet < 0 || tp.SampleSet > 3) return false;
    tp.Time = static_cast<double>(time_offset) + time;
    *out = tp;
    return true;
}

namespace {

// The comma mask parse_timing_point_line takes: the line's own for a short
// line, unused (0) for a longer one.
ZEMBRA_INLINE uint64_t comma_mask_if_short(const char* q, const char* eol, const char* end) {
    return eol - q <= kCommaMaskLineLimit ? comma_mask64(q, eol, end) : uint64_t{0};
}

// A full array drops the point and says so in the counter.
ZEMBRA_INLINE void store_timing_point(Beatmap* out, uint64_t* counter, uint64_t capacity,
                                      const TimingPoint& tp, uint32_t* rejected) {
    if (*counter >= capacity) {
        ++*rejected;
        return;
    }
    out->TimingPoints.items[*counter] = tp;
    ++*counter;
}

}  // namespace

const char* read_timing_points(const char* begin, const char* end, Beatmap* out,
                               ParseState* state) {
    uint64_t* counter = &state->TimingPointCount;
    const int32_t time_offset = state->TimeOffset;
    // During the parse the count field still holds the caller's capacity.
    const uint64_t capacity = out->TimingPoints.count;
    uint32_t rejected = 0;
    const char* stop = walk_section_lines(begin, end, [&](const char* q, const char* eol) {
        // The common all-numeric shape decodes without the column readers.
        TimingPoint tp;
        if (decode_timing_point_fast(q, eol, end, time_offset, &tp) ||
            parse_timing_point_line(q, eol, comma_mask_if_short(q, eol, end), time_offset, &tp)) {
            store_timing_point(out, counter, capacity, tp, &rejected);
        } else {
            ++rejected;
        }
    });
    out->RejectedLines += rejected;
    return stop;
}

ZEMBRA_NAMESPACE_END
