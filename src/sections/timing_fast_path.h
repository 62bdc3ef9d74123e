// Vector fast path of the timing-point reader for the common line shape:
// eight short numeric columns, only the beat length with a sign or a
// fraction. The decoder is compiled into the AVX2 core alone
// (timing_fast_path_avx2.cpp); in the baseline build it always declines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// The line lengths the decoder can take: "0,0,0,0,0,0,0,0" up to what its
// two 32-byte loads hold.
inline constexpr ptrdiff_t kFastTimingLineMin = 15;
inline constexpr ptrdiff_t kFastTimingLineMax = 64;

#if ZEMBRA_AVX2_BUILD
// The decoder proper (timing_fast_path_avx2.cpp), for a line of
// kFastTimingLineMin to kFastTimingLineMax bytes.
bool decode_timing_window(const char* q, const char* line_end, const char* input_end,
                          int32_t time_offset, TimingPoint* out);
#else
ZEMBRA_INLINE bool decode_timing_window(const char*, const char*, const char*, int32_t,
                                        TimingPoint*) {
    return false;
}
#endif

// Decodes the timing-point line [q, line_end) when it has the common shape,
// judged on its first 64 bytes (two 32-byte loads bounded by input_end):
//   - 15 <= line length <= 64 and exactly 7 commas (8 columns);
//   - column 1: 1-8 digits;
//   - column 2: an optional '-', 1-8 digits, optionally '.' and 0-13
//     digits, at most 18 digits in all;
//   - columns 3-8: 1-4 digits each;
//   - no other byte anywhere in the line (no blanks, no '+');
//   - column 4 (the sample set) at most 3.
// For such a line it writes the complete record the general line reader
// gives (Time = time_offset + column 1, the beat length correctly rounded,
// Meter stored as read even when 0, Uninherited 1 exactly when column 7
// starts with '1'), zeroes the padding bytes, and returns true.
//
// Returns false, writing nothing, for every other line; the caller then
// runs the general reader, which alone decides whether such a line is
// accepted. A beat length whose mantissa exceeds 2^53 is converted by
// scan_double_general; should that not end exactly at the following comma
// the fast path returns false as well.
//
// Bytes at or past line_end never influence the result.
// In the baseline build it always declines. The length test stays inline,
// so that a line the decoder cannot take costs no call.
ZEMBRA_INLINE bool decode_timing_point_fast(const char* q, const char* line_end,
                                            const char* input_end, int32_t time_offset,
                                            TimingPoint* out) {
    const ptrdiff_t length = line_end - q;
    if (length < kFastTimingLineMin || length > kFastTimingLineMax) return false;
    return decode_timing_window(q, line_end, input_end, time_offset, out);
}

ZEMBRA_NAMESPACE_END
