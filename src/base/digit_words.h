// Word-parallel digit arithmetic shared by the numeric fast paths.
//
// Eight bytes are taken as one little-endian 64-bit word: byte 0 (the first
// digit of the text) is the lowest byte. Shifting the digits to the top of
// the word puts zeros in front of them, so the same three multiply-shift-mask
// steps serve every digit count.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

ZEMBRA_INLINE uint64_t load_u64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The 8 bytes at p as a little-endian word, zero past input_end.
ZEMBRA_INLINE uint64_t load_u64_bounded(const char* p, const char* input_end) {
    if (ZEMBRA_LIKELY(input_end - p >= 8)) return load_u64(p);
    uint64_t w = 0;
    if (p < input_end) std::memcpy(&w, p, static_cast<size_t>(input_end - p));
    return w;
}

ZEMBRA_INLINE uint32_t load_u32(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Number of leading bytes of w that are ASCII digits (0..8). A byte is a
// digit when its high nibble is 3 and adding 6 keeps it so (0x30..0x39).
ZEMBRA_INLINE unsigned count_leading_digits(uint64_t w) {
    const uint64_t t = ((w & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                       (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u);
    return t == 0 ? 8u : static_cast<unsigned>(__builtin_ctzll(t)) / 8u;
}

// Value of the first n (1..8) digit bytes of w.
ZEMBRA_INLINE uint64_t digits_value8(uint64_t w, unsigned n) {
    w = (w & 0x0F0F0F0F0F0F0F0Fu) << (64 - 8 * n);
    w = ((w * 0xA01u) >> 8) & 0x00FF00FF00FF00FFu;           // pairs: 10a + b
    w = ((w * 0x640001u) >> 16) & 0x0000FFFF0000FFFFu;      // quads: 100ab + cd
    return (w * 0x271000000001u) >> 32;                      // octet: 10000abcd + efgh
}

// Value of the first n (1..4) digit bytes of w, in 32-bit arithmetic.
ZEMBRA_INLINE uint32_t digits_value4(uint32_t w, unsigned n) {
    w = (w & 0x0F0F0F0Fu) << (32 - 8 * n);
    w = ((w * 0xA01u) >> 8) & 0x00FF00FFu;
    return (w * 0x640001u) >> 16;
}

// The largest mantissa below which every integer is an exact double: a
// mantissa of at most 2^53 divided by an exact power of ten rounds once.
inline constexpr uint64_t kTwoPow53 = uint64_t{1} << 53;

inline constexpr uint64_t kPow10U64[] = {
    1u,         10u,         100u,         1000u,         10000u,         100000u,
    1000000u,   10000000u,   100000000u,   1000000000u,   10000000000u,   100000000000u,
    1000000000000u, 10000000000000u, 100000000000000u, 1000000000000000u,
    10000000000000000u, 100000000000000000u, 1000000000000000000u};

// 10^0..10^18, each exact in a double.
inline constexpr double kPow10Double[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                          1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                          1e14, 1e15, 1e16, 1e17, 1e18};

ZEMBRA_NAMESPACE_END
