// Vector decoding of a plain decimal "I.F" whose integer part has 1-8
// digits and whose fraction has 0-13 digits (at most 18 in all): the
// mantissa I * 10^nf + F from two 8-byte windows and, past eight fraction
// digits, one more word. Shared by the timing-point beat length and the
// slider length fast paths. Compiled into the AVX2 core alone.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "byte_blocks_avx2.h"
#include "digit_words.h"
#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// Entry k (0..8): a byte-shuffle control for an 8-byte window whose first k
// bytes are digits; the last k lanes take source bytes 0..k-1, the first
// 8 - k lanes select zero (0x80), so the digits end up right-aligned.
inline constexpr std::array<uint64_t, 9> DecimalGatherTable = [] {
    std::array<uint64_t, 9> t{};
    for (unsigned k = 0; k <= 8; ++k) {
        uint64_t control = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            const uint64_t byte = lane < 8 - k ? 0x80u : lane - (8 - k);
            control |= byte << (8 * lane);
        }
        t[k] = control;
    }
    return t;
}();
static_assert(DecimalGatherTable[3] == 0x0201008080808080u);
static_assert(DecimalGatherTable[8] == 0x0706050403020100u);

// integer_window: the 8 bytes at the first integer digit; fraction_window:
// the 8 bytes after the '.'; rest_window: the 8 bytes at the ninth fraction
// digit (read only when nf > 8). ni is 1..8, nf is 0..13. Bytes past the
// digits are never used.
ZEMBRA_INLINE uint64_t decimal_mantissa(uint64_t integer_window, uint64_t fraction_window,
                                        uint64_t rest_window, unsigned ni, unsigned nf) {
    const unsigned nf_head = nf < 8 ? nf : 8;
    // High half shuffles source bytes 8..15: the same entry plus 8 (zero
    // lanes stay at or above 0x80).
    const __m128i control = _mm_set_epi64x(
        static_cast<long long>(DecimalGatherTable[nf_head] + 0x0808080808080808u),
        static_cast<long long>(DecimalGatherTable[ni]));
    __m128i v = _mm_set_epi64x(static_cast<long long>(fraction_window),
                               static_cast<long long>(integer_window));
    v = _mm_sub_epi8(v, splat16<'0'>());
    v = _mm_shuffle_epi8(v, control);
    v = _mm_maddubs_epi16(v, _mm_set1_epi16(0x010A));         // bytes (10, 1)
    v = _mm_madd_epi16(v, _mm_set1_epi32(0x00010064));        // words (100, 1)
    v = _mm_packus_epi32(v, v);                               // four 4-digit groups, 16-bit
    v = _mm_madd_epi16(v, _mm_set1_epi32(0x00012710));        // words (10000, 1)
    const uint64_t integer = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    const uint64_t head = static_cast<uint32_t>(_mm_extract_epi32(v, 1));
    uint64_t m = integer * kPow10U64[nf_head] + head;
    if (nf > 8) m = m * kPow10U64[nf - 8] + digits_value8(rest_window, nf - 8);
    return m;
}

ZEMBRA_NAMESPACE_END
