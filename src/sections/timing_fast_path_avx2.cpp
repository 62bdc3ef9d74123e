// The out-of-line entries of the timing-point fast path
// (timing_fast_path_avx2.h). Compiled into the AVX2 core alone.
#include <immintrin.h>

#include <limits>

#include "timing_fast_path.h"

ZEMBRA_NAMESPACE_BEGIN

double convert_beat_length(const char* begin, const char* comma) {
    double value;
    if (scan_double_general(begin, comma, &value) != comma) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

// Out of line: the aligned copy would make the section loop realign its
// stack on entry, for lines that only the end of an input holds.
bool decode_timing_line_near_end(const char* q, ptrdiff_t length, __m256i low, __m256i high,
                                 double time_offset, TimingPoint* out) {
    alignas(32) char window[kTimingReadSpan];
    _mm256_store_si256(reinterpret_cast<__m256i*>(window), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(window + 32), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(window + 64), _mm256_setzero_si256());
    return decode_timing_block(q, length, low, high, window, time_offset, out);
}

bool decode_timing_point_fast(const char* q, const char* line_end, const char* input_end,
                              int32_t time_offset, TimingPoint* out) {
    if (q >= line_end) return false;
    TimingLine line = load_timing_blocks(q, input_end);
    line.end = line_end;
    return decode_timing_line(line, input_end, static_cast<double>(time_offset), out);
}

ZEMBRA_NAMESPACE_END
