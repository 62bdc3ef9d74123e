// The byte searches of line_search.h with 16-byte SSE2 compares, which
// every x86-64 processor has. Compiled into the baseline core.
//
// A block is loaded directly only while 16 bytes remain before the end the
// search may read to; a final short block is copied into a zeroed local
// block (load_block16), so nothing at or past that end is ever loaded. Zero
// bytes match no byte searched for except 0 itself, so every mask is cut to
// the bytes that exist before it is used.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "bit_masks.h"
#include "engine_config.h"
#include "load_block16.h"

ZEMBRA_NAMESPACE_BEGIN

// Bit i set when byte i equals b (bits 16 to 31 clear).
ZEMBRA_INLINE uint32_t eq_mask16(__m128i v, char b) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(b))));
}

// Bit i set when byte i is LF or CR.
ZEMBRA_INLINE uint32_t line_end_mask16(__m128i v) {
    const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(lf, cr)));
}

// The input's last line usually runs to `end`, so the copied final block is
// paid once per input, not once per line.
ZEMBRA_INLINE const char* find_line_end(const char* p, const char* end) {
    while (end - p >= 16) {
        const uint32_t m = line_end_mask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
    if (p < end) {
        // Padding zeros are not line ends.
        const uint32_t m = line_end_mask16(load_block16(p, end)) & low_bits32(end - p);
        if (m != 0) return p + __builtin_ctz(m);
    }
    return end;
}

// `end` is often a line end here, with the input going on past it: the
// short tail is searched byte by byte rather than copied.
ZEMBRA_INLINE const char* find_byte(const char* begin, const char* end, char b) {
    const char* p = begin;
    while (end - p >= 16) {
        const uint32_t m = eq_mask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), b);
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
    for (; p < end; ++p) {
        if (*p == b) return p;
    }
    return end;
}

// Blocks are bounded by the input end, not the line end, so a field that
// ends within a block takes one load; bits at or past the line end are cut.
ZEMBRA_INLINE const char* find_byte_in_line(const char* begin, const char* line_end,
                                            const char* input_end, char b) {
    for (const char* p = begin; p < line_end; p += 16) {
        const uint32_t m = eq_mask16(load_block16(p, input_end), b) & low_bits32(line_end - p);
        if (m != 0) return p + __builtin_ctz(m);
    }
    return line_end;
}

// Up to four 16-byte compares, as many as the line's first 64 bytes need.
ZEMBRA_INLINE uint64_t byte_mask64(const char* line_begin, const char* line_end,
                                   const char* input_end, char b) {
    const ptrdiff_t length = line_end - line_begin;
    if (length <= 0) return 0;
    const ptrdiff_t n = length < 64 ? length : 64;
    uint64_t mask = 0;
    for (ptrdiff_t at = 0; at < n; at += 16) {
        mask |= uint64_t{eq_mask16(load_block16(line_begin + at, input_end), b)} << at;
    }
    return mask & low_bits64(length);
}

ZEMBRA_NAMESPACE_END
