// 32-byte block loads and byte-class masks shared by every vector search.
// Compiled into the AVX2 core alone.
//
// A load never touches a byte at or past `end`: a full block is read directly
// only when 32 bytes remain; a shorter final block is copied into a zeroed
// local block first. Zero bytes match none of the separators the engine looks
// for, so callers only need to cut the mask to the bytes that exist.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "bit_masks.h"
#include "engine_config.h"
#include "load_block16.h"

ZEMBRA_NAMESPACE_BEGIN

// The final short block of load_block, out of line: a zeroed local block
// aligned to 32 bytes would make every function that inlines the load
// realign its stack on entry, for a path taken once per input at most.
ZEMBRA_NOINLINE inline __m256i load_short_block(const char* p, const char* end) {
    alignas(32) unsigned char tail[32] = {};
    const ptrdiff_t n = end - p;
    for (ptrdiff_t i = 0; i < n; ++i) tail[i] = static_cast<unsigned char>(p[i]);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
}

// The bytes [p, end) as a 32-byte vector; bytes past `end` read as zero.
// Requires p < end.
ZEMBRA_INLINE __m256i load_block(const char* p, const char* end) {
    if (ZEMBRA_LIKELY(end - p >= 32)) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    return load_short_block(p, end);
}

// 32 bytes of value B, from a table the compiler cannot see into
// (splat_rows_avx2.cpp). GCC builds _mm256_set1_epi8 of a constant, and a
// load of a constant table it can see, with a move, a vmovd and a
// vpbroadcastb at every use inside each decoder call; a row of an opaque
// table is one load that a compare takes as a memory operand.
struct alignas(32) SplatRow {
    uint8_t bytes[32];
};
struct SplatRows {
    SplatRow row[256];
};
extern ZEMBRA_HIDDEN const SplatRows kSplatRows;

template <char C>
ZEMBRA_INLINE __m256i splat32() {
    const uint8_t* bytes = kSplatRows.row[static_cast<uint8_t>(C)].bytes;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

template <char C>
ZEMBRA_INLINE __m128i splat16() {
    const uint8_t* bytes = kSplatRows.row[static_cast<uint8_t>(C)].bytes;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

ZEMBRA_INLINE uint32_t byte_mask(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// Bit i set when byte i equals C.
template <char C>
ZEMBRA_INLINE uint32_t eq_mask(__m256i v) {
    return byte_mask(_mm256_cmpeq_epi8(v, splat32<C>()));
}

// Bit i set when byte i equals c, for a byte known only at run time.
ZEMBRA_INLINE uint32_t eq_mask(__m256i v, char c) {
    return byte_mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)));
}

// Bit i set when byte i is LF or CR.
ZEMBRA_INLINE uint32_t line_end_mask(__m256i v) {
    const __m256i lf = _mm256_cmpeq_epi8(v, splat32<'\n'>());
    const __m256i cr = _mm256_cmpeq_epi8(v, splat32<'\r'>());
    return byte_mask(_mm256_or_si256(lf, cr));
}

// One 32-byte block of the line searches (line_search.h). Masks hold bit i
// for byte i.
struct Block32 {
    static constexpr ptrdiff_t kWidth = 32;
    __m256i v;

    // Requires 32 readable bytes at p.
    static ZEMBRA_INLINE Block32 load(const char* p) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
    static ZEMBRA_INLINE Block32 load_bounded(const char* p, const char* end) { return {load_block(p, end)}; }

    ZEMBRA_INLINE uint32_t eq(char b) const { return eq_mask(v, b); }
    ZEMBRA_INLINE uint32_t line_ends() const { return line_end_mask(v); }
};

// Bit i set when byte i is not an ASCII digit: adding 0x50 maps '0'..'9'
// onto 0x80..0x89, the ten smallest signed bytes, so one signed compare
// against 0x89 (-119) separates them from every other byte.
ZEMBRA_INLINE uint32_t non_digit_mask(__m256i v) {
    const __m256i shifted = _mm256_add_epi8(v, splat32<0x50>());
    return byte_mask(_mm256_cmpgt_epi8(shifted, splat32<static_cast<char>(0x89)>()));
}

ZEMBRA_INLINE uint32_t non_digit_mask16(__m128i v) {
    const __m128i shifted = _mm_add_epi8(v, splat16<0x50>());
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpgt_epi8(shifted, splat16<static_cast<char>(0x89)>())));
}

ZEMBRA_NAMESPACE_END
