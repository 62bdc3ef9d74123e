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

const char* read_timing_points(const char* begin, const char* end, Beatmap* out,
                               ParseState* state) {
    TimingPoint* const items = out->TimingPoints.items;
    // During the parse the count field still holds the caller's capacity.
    TimingPoint* const items_end = items + out->TimingPoints.count;
    TimingPoint* slot = items + state->TimingPointCount;
    const int32_t time_offset = state->TimeOffset;
    const double time_offset_value = time_offset;
    uint32_t rejected = 0;
    const char* q = begin;
    while (q < end) {
        const TimingLine line = scan_timing_line(q, end);
        // A point is read straight into its slot; one that finds the array
        // full is read all the same (it may be a rejected line) and dropped.
        TimingPoint spare;
        TimingPoint* const target = slot < items_end ? slot : &spare;
        bool read;
        // The common all-numeric shape decodes without the column readers.
        if (decode_timing_line(line, end, time_offset_value, target)) {
            read = true;
        } else if (is_section_header(line.begin, line.end)) {
            break;
        } else if (is_blank_or_comment(line.begin, line.end)) {
            read = false;
        } else {
            read = parse_timing_point_line(line.begin, line.end, timing_line_commas(line, end),
                                           time_offset, target);
            rejected += read ? 0u : 1u;
        }
        if (read) {
            if (target == slot) {
                ++slot;
            } else {
                ++rejected;
            }
        }
        q = next_line(line.end, end);
    }
    state->TimingPointCount = static_cast<uint64_t>(slot - items);
    out->RejectedLines += rejected;
    return q;
}

ZEMBRA_NAMESPACE_END
