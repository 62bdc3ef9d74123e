#include "line_end_scan.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace zembra_bench {

uint64_t count_lines_memchr(const char* p, const char* end) {
    uint64_t lines = 0;
    while (p < end) {
        ++lines;
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

namespace {

// First CR or LF in [p, end), or end: full 16-byte blocks by SSE2 compare
// and mask, which every x86-64 processor runs (the tool, like every host
// program, contains no AVX2), the short tail byte by byte so no load passes
// `end`.
const char* find_line_end_sse2(const char* p, const char* end) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const uint32_t m =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (m != 0) return p + std::countr_zero(m);
        p += 16;
    }
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

}  // namespace

uint64_t count_lines_sse2(const char* p, const char* end) {
    uint64_t lines = 0;
    while (p < end) {
        ++lines;
        const char* eol = find_line_end_sse2(p, end);
        if (eol >= end) break;
        p = eol + ((*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace zembra_bench
