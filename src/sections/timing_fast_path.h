// The [TimingPoints] line walk and the fast path of its line reader, for the
// common line shape: eight short numeric columns, only the beat length with
// a sign or a fraction. scan_timing_line(q, input_end) delivers the line that
// starts at q; decode_timing_line decodes it when it has the shape.
//
// The AVX2 walk (timing_fast_path_avx2.h) loads each line's first 64 bytes
// once, for the line-end search, the shape test and the decoder. The
// baseline walk is the plain line search, and its decoder always declines.
//
// The shape, judged from the very first byte of the line to its end:
//   - exactly 7 commas (8 columns);
//   - column 1: 1-8 digits;
//   - column 2: an optional '-', 1-8 digits, optionally '.' and 0-13
//     digits, at most 18 digits in all;
//   - columns 3-8: 1-4 digits each;
//   - no other byte anywhere in the line (no blanks, no '+');
//   - column 4 (the sample set) at most 3.
// For such a line decode_timing_line writes the complete record the general
// line reader gives (Time = time_offset + column 1, the beat length
// correctly rounded, Meter stored as read even when 0, Uninherited 1 exactly
// when column 7 starts with '1'), zeroes the padding bytes, and returns
// true.
//
// It returns false, writing nothing, for every other line; the caller then
// runs the general reader, which alone decides whether such a line is
// accepted. A beat length whose mantissa exceeds 2^53 is converted by
// scan_double_general; should that not end exactly at the following comma
// the fast path returns false as well. Bytes at or past the line end never
// influence the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../base/engine_config.h"
#include "timing_points.h"
#include "zembra_engine.h"

#if ZEMBRA_AVX2_BUILD
#include "timing_fast_path_avx2.h"
#else

#include "../base/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

struct TimingLine {
    const char* begin;
    const char* end;   // its LF or CR, or the input end
};

ZEMBRA_INLINE TimingLine scan_timing_line(const char* q, const char* input_end) {
    const char* eol = find_line_end(q, input_end);
    return TimingLine{q, eol};
}

ZEMBRA_INLINE bool decode_timing_line(const TimingLine&, const char*, double, TimingPoint*) {
    return false;
}

ZEMBRA_NAMESPACE_END

#endif

ZEMBRA_NAMESPACE_BEGIN

// The comma mask parse_timing_point_line takes: the line's own for a line of
// at most 64 bytes, unused (0) for a longer one.
ZEMBRA_INLINE uint64_t timing_line_commas(const TimingLine& line, const char* input_end) {
    return line.end - line.begin <= kCommaMaskLineLimit
               ? comma_mask64(line.begin, line.end, input_end)
               : uint64_t{0};
}

ZEMBRA_NAMESPACE_END
