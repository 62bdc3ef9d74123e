// The baseline core's search block: 16 bytes compared with SSE2, which
// every x86-64 processor has.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine_config.h"
#include "load_block16.h"

ZEMBRA_NAMESPACE_BEGIN

// One 16-byte block of the line searches (line_search.h). Masks hold bit i
// for byte i; bits 16 to 31 are clear.
struct Block16 {
    static constexpr ptrdiff_t kWidth = 16;
    __m128i v;

    // Requires 16 readable bytes at p.
    static ZEMBRA_INLINE Block16 load(const char* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
    static ZEMBRA_INLINE Block16 load_bounded(const char* p, const char* end) { return {load_block16(p, end)}; }

    ZEMBRA_INLINE uint32_t eq(char b) const {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(b))));
    }
    // Bit i set when byte i is LF or CR.
    ZEMBRA_INLINE uint32_t line_ends() const {
        const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
        const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(lf, cr)));
    }
};

ZEMBRA_NAMESPACE_END
