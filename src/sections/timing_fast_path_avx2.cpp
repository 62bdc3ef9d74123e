// Compiled into the AVX2 core alone.
#include <immintrin.h>

#include <array>

#include "../base/byte_blocks_avx2.h"
#include "../base/decimal_gather_avx2.h"
#include "../base/digit_words.h"
#include "../fields/decimal_fields.h"
#include "timing_fast_path.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {


// Shuffle controls for columns 3 to 6 read together from the 16 bytes at
// the start of column 3, when columns 3 and 4 have one digit, column 5 one
// or two and column 6 one to three. Each column lands right-aligned in its
// own 4-byte lane; entry (w5 - 1) * 3 + (w6 - 1).
constexpr std::array<std::array<uint8_t, 16>, 6> kJointColumnsShuffle = [] {
    std::array<std::array<uint8_t, 16>, 6> t{};
    for (unsigned w5 = 1; w5 <= 2; ++w5) {
        for (unsigned w6 = 1; w6 <= 3; ++w6) {
            std::array<uint8_t, 16>& e = t[(w5 - 1) * 3 + (w6 - 1)];
            for (uint8_t& b : e) b = 0x80;
            e[3] = 0;  // column 3 at byte 0
            e[7] = 2;  // column 4 at byte 2
            for (unsigned i = 0; i < w5; ++i) e[12 - w5 + i] = static_cast<uint8_t>(4 + i);
            for (unsigned i = 0; i < w6; ++i) e[16 - w6 + i] = static_cast<uint8_t>(5 + w5 + i);
        }
    }
    return t;
}();

// Positions of the seven commas, lowest first.
ZEMBRA_INLINE void comma_positions(uint64_t commas, uint32_t c[7]) {
    for (int i = 0; i < 7; ++i) {
        c[i] = static_cast<uint32_t>(_tzcnt_u64(commas));
        commas = _blsr_u64(commas);
    }
}

}  // namespace

// One straight-line kernel on purpose: the masks, comma positions and the
// window stay in registers from the shape test to the stores, and the
// columns' widths feed the gathers directly; split into steps, they would
// cross calls or be recomputed.
bool decode_timing_window(const char* q, const char* line_end, const char* input_end,
                          int32_t time_offset, TimingPoint* out) {
    const ptrdiff_t length = line_end - q;  // 15..64, tested by the caller

    // The 64 bytes from q, zero past input_end, with 32 zero bytes behind
    // them so that every word read below stays inside this block.
    alignas(32) char window[96];
    const __m256i low = load_block(q, input_end);
    const __m256i high = input_end - q > 32 ? load_block(q + 32, input_end) : _mm256_setzero_si256();
    _mm256_store_si256(reinterpret_cast<__m256i*>(window), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(window + 32), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(window + 64), _mm256_setzero_si256());

    const uint64_t in_line = low_bits64(length);
    const uint64_t commas = join_masks(eq_mask<','>(low), eq_mask<','>(high)) & in_line;
    const uint64_t non_digits = join_masks(non_digit_mask(low), non_digit_mask(high)) & in_line;
    if (_mm_popcnt_u64(commas) != 7) return false;

    uint32_t c[7];
    comma_positions(commas, c);
    const uint32_t end = static_cast<uint32_t>(length);
    if (c[0] < 1 || c[0] > 8) return false;
    // Columns 3 to 8 (the last runs to the line end) hold 1 to 4 bytes.
    uint32_t start[9], width[9];
    for (int k = 3; k <= 8; ++k) {
        start[k] = c[k - 2] + 1;
        width[k] = (k < 8 ? c[k - 1] : end) - start[k];
        if (width[k] < 1 || width[k] > 4) return false;
    }

    // Column 2: optional '-', integer digits, optional '.' and fraction.
    const uint32_t col2 = c[0] + 1;
    const uint32_t col2_end = c[1];
    const bool negative = window[col2] == '-';
    const uint32_t int_start = col2 + (negative ? 1u : 0u);
    if (int_start >= col2_end) return false;
    const uint64_t col2_non_digits = non_digits & low_bits64(col2_end) & ~low_bits64(int_start);
    const uint32_t int_end =
        col2_non_digits != 0 ? static_cast<uint32_t>(_tzcnt_u64(col2_non_digits)) : col2_end;
    const uint32_t ni = int_end - int_start;
    if (ni < 1 || ni > 8) return false;
    const bool has_point = int_end < col2_end;
    if (has_point && window[int_end] != '.') return false;
    const uint32_t nf = has_point ? col2_end - int_end - 1 : 0;
    if (nf > 13 || ni + nf > 18) return false;
    // With the commas, the '-' and the '.', every non-digit is accounted
    // for: all other bytes of the line are digits.
    const uint64_t expected_non_digits = 7u + (negative ? 1u : 0u) + (has_point ? 1u : 0u);
    if (static_cast<uint64_t>(_mm_popcnt_u64(non_digits)) != expected_non_digits) return false;

    // Columns 3 to 6 and 8.
    uint32_t value[9];
    if (width[3] == 1 && width[4] == 1 && width[5] <= 2 && width[6] <= 3) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + start[3]));
        v = _mm_sub_epi8(v, splat16<'0'>());
        v = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                    kJointColumnsShuffle[(width[5] - 1) * 3 + (width[6] - 1)].data())));
        v = _mm_maddubs_epi16(v, _mm_set1_epi16(0x010A));   // bytes (10, 1)
        v = _mm_madd_epi16(v, _mm_set1_epi32(0x00010064));  // words (100, 1)
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        value[3] = lanes[0];
        value[4] = lanes[1];
        value[5] = lanes[2];
        value[6] = lanes[3];
    } else {
        for (int k = 3; k <= 6; ++k) value[k] = digits_value4(load_u32(window + start[k]), width[k]);
    }
    if (value[4] > 3) return false;  // sample sets are 0 to 3
    value[8] = digits_value4(load_u32(window + start[8]), width[8]);

    double beat_length;
    const uint64_t mantissa =
        decimal_mantissa(load_u64(window + int_start), load_u64(window + int_end + 1),
                         load_u64(window + int_end + 9), ni, nf);
    if (mantissa <= kTwoPow53) {
        // Both the mantissa and 10^nf are exact doubles: one rounding.
        beat_length = static_cast<double>(mantissa) / kPow10Double[nf];
        if (negative) beat_length = -beat_length;
    } else if (scan_double_general(q + col2, line_end, &beat_length) != q + col2_end) {
        return false;
    }

    const uint64_t time = digits_value8(load_u64(window), c[0]);
    out->Time = static_cast<double>(time_offset) + static_cast<double>(time);
    out->BeatLength = beat_length;
    out->Meter = static_cast<int32_t>(value[3]);
    out->SampleSet = static_cast<int32_t>(value[4]);
    out->SampleIndex = static_cast<int32_t>(value[5]);
    out->Volume = static_cast<int32_t>(value[6]);
    out->Uninherited = window[c[5] + 1] == '1' ? 1 : 0;
    out->Padding[0] = out->Padding[1] = out->Padding[2] = 0;
    out->Effects = static_cast<int32_t>(value[8]);
    return true;
}

ZEMBRA_NAMESPACE_END
