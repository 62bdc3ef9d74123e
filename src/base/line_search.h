// The byte searches under the line primitives: where a line ends, where a
// byte occurs, which bytes of a line's head are a given byte.
//
//   find_line_end(p, end)          first LF or CR in [p, end), or end
//   find_byte(begin, end, b)       first b in [begin, end), or end
//   find_byte_in_line(begin, line_end, input_end, b)
//                                  find_byte(begin, line_end, b); may load
//                                  up to input_end, past the line end
//   byte_mask64(line_begin, line_end, input_end, b)
//                                  bit i set when byte i of the line's
//                                  first 64 bytes is b; bits at or past the
//                                  line length clear
//
// Written once over the block width: the AVX2 build compares 32 bytes at a
// time (Block32, byte_blocks_avx2.h), the baseline build 16 bytes with SSE2
// (Block16, byte_blocks_sse2.h); this is the one seam between the builds for
// these searches. Full blocks are loaded directly only while a whole block
// remains before the end the search may read to; a final short block is
// copied into a zeroed local block (load_bounded), and every mask is cut to
// the bytes that exist, so nothing at or past that end is loaded or counted.
// Zero padding matches none of the bytes searched for but 0 itself, which
// the cut removes as well.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bit_masks.h"
#include "engine_config.h"

#if ZEMBRA_AVX2_BUILD
#include "byte_blocks_avx2.h"
#else
#include "byte_blocks_sse2.h"
#endif

ZEMBRA_NAMESPACE_BEGIN

#if ZEMBRA_AVX2_BUILD
using SearchBlock = Block32;
#else
using SearchBlock = Block16;
#endif
inline constexpr ptrdiff_t kSearchWidth = SearchBlock::kWidth;
static_assert(kSearchWidth == 16 || kSearchWidth == 32, "masks are 32-bit and byte_mask64 joins whole blocks");

// The input's last line usually runs to `end`, so the copied final block is
// paid once per input, not once per line.
ZEMBRA_INLINE const char* find_line_end(const char* p, const char* end) {
    while (end - p >= kSearchWidth) {
        const uint32_t m = SearchBlock::load(p).line_ends();
        if (m != 0) return p + __builtin_ctz(m);
        p += kSearchWidth;
    }
    if (p < end) {
        const uint32_t m = SearchBlock::load_bounded(p, end).line_ends() & low_bits32(end - p);
        if (m != 0) return p + __builtin_ctz(m);
    }
    return end;
}

// `end` is often a line end here, with the input going on past it: the
// short tail is searched byte by byte rather than copied.
ZEMBRA_INLINE const char* find_byte(const char* begin, const char* end, char b) {
    const char* p = begin;
    while (end - p >= kSearchWidth) {
        const uint32_t m = SearchBlock::load(p).eq(b);
        if (m != 0) return p + __builtin_ctz(m);
        p += kSearchWidth;
    }
    for (; p < end; ++p) {
        if (*p == b) return p;
    }
    return end;
}

// A field that ends within one block (a hit sample, mostly) takes one load
// bounded by the input end, not the line end; bits at or past the line end
// are cut away. Longer fields go to find_byte.
ZEMBRA_INLINE const char* find_byte_in_line(const char* begin, const char* line_end,
                                            const char* input_end, char b) {
    if (begin < line_end && line_end - begin <= kSearchWidth) {
        const uint32_t m = SearchBlock::load_bounded(begin, input_end).eq(b) & low_bits32(line_end - begin);
        return m != 0 ? begin + __builtin_ctz(m) : line_end;
    }
    return find_byte(begin, line_end, b);
}

// As many block compares as the line's first 64 bytes need.
ZEMBRA_INLINE uint64_t byte_mask64(const char* line_begin, const char* line_end,
                                   const char* input_end, char b) {
    const ptrdiff_t length = line_end - line_begin;
    if (length <= 0) return 0;
    const ptrdiff_t n = length < 64 ? length : 64;
    uint64_t mask = 0;
    for (ptrdiff_t at = 0; at < n; at += kSearchWidth) {
        mask |= uint64_t{SearchBlock::load_bounded(line_begin + at, input_end).eq(b)} << at;
    }
    return mask & low_bits64(length);
}

ZEMBRA_NAMESPACE_END
