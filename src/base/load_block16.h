// The 16-byte block load shared by the baseline core's search block
// (byte_blocks_sse2.h) and the 16-byte steps of the AVX2 decoders. SSE2
// only, so both cores may include it.
#pragma once

#include <emmintrin.h>

#include <cstddef>

#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// The bytes [p, end) as a 16-byte vector; bytes past `end` read as zero.
// Requires p < end. A full block is read directly only when 16 bytes
// remain; a shorter final block is copied into a zeroed local block first,
// so nothing at or past `end` is ever loaded.
// The final short block of load_block16, out of line for the reason
// load_block's is (byte_blocks_avx2.h).
ZEMBRA_NOINLINE inline __m128i load_short_block16(const char* p, const char* end) {
    alignas(16) unsigned char tail[16] = {};
    const ptrdiff_t n = end - p;
    for (ptrdiff_t i = 0; i < n; ++i) tail[i] = static_cast<unsigned char>(p[i]);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
}

ZEMBRA_INLINE __m128i load_block16(const char* p, const char* end) {
    if (ZEMBRA_LIKELY(end - p >= 16)) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    return load_short_block16(p, end);
}

ZEMBRA_NAMESPACE_END
