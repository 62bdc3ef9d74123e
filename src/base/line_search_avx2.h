// The byte searches of line_search.h with 32-byte compares. Compiled into
// the AVX2 core alone.
//
// Full blocks are loaded only while 32 bytes remain before the end the
// search was given; a final short block is copied out (load_block), and the
// mask is cut to the bytes that exist, so nothing at or past that end is
// loaded or counted.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "bit_masks.h"
#include "byte_blocks_avx2.h"
#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

ZEMBRA_INLINE const char* find_line_end(const char* p, const char* end) {
    while (end - p >= 32) {
        const uint32_t m = line_end_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        if (m != 0) return p + __builtin_ctz(m);
        p += 32;
    }
    if (p < end) {
        // Padding zeros are not line ends.
        const uint32_t m = line_end_mask(load_block(p, end)) & low_bits32(end - p);
        if (m != 0) return p + __builtin_ctz(m);
    }
    return end;
}

ZEMBRA_INLINE const char* find_byte(const char* begin, const char* end, char b) {
    const char* p = begin;
    while (end - p >= 32) {
        const uint32_t m = eq_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), b);
        if (m != 0) return p + __builtin_ctz(m);
        p += 32;
    }
    for (; p < end; ++p) {
        if (*p == b) return p;
    }
    return end;
}

// A field that ends within 32 bytes (a hit sample, mostly) is searched with
// one load bounded by the input end; bits at or past the line end are cut
// away.
ZEMBRA_INLINE const char* find_byte_in_line(const char* begin, const char* line_end,
                                            const char* input_end, char b) {
    if (begin < line_end && line_end - begin <= 32) {
        const uint32_t m = eq_mask(load_block(begin, input_end), b) & low_bits32(line_end - begin);
        return m != 0 ? begin + _tzcnt_u32(m) : line_end;
    }
    return find_byte(begin, line_end, b);
}

// Two 32-byte compares; the second block is loaded only for a line longer
// than 32 bytes.
ZEMBRA_INLINE uint64_t byte_mask64(const char* line_begin, const char* line_end,
                                   const char* input_end, char b) {
    const ptrdiff_t length = line_end - line_begin;
    if (length <= 0) return 0;
    const uint32_t low = eq_mask(load_block(line_begin, input_end), b);
    const uint32_t high = length > 32 ? eq_mask(load_block(line_begin + 32, input_end), b) : 0;
    return join_masks(low, high) & low_bits64(length);
}

ZEMBRA_NAMESPACE_END
