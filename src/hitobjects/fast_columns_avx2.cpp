#include "fast_columns_avx2.h"

#if ZEMBRA_FAST_PATHS

#include "../driver/byte_blocks.h"
#include "fast_shape_table.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// Shortest line of the shape: "0,0,0,0,0".
constexpr ptrdiff_t kShortestFastLine = 9;

// The first five non-digits of the two preset shapes, and the commas among
// them (the fifth is tested like any other p4).
constexpr uint32_t kNonDigits3351 = 0x2A088;  // bits 3, 7, 13, 15, 17
constexpr uint32_t kCommas3351 = 0xA088;      // bits 3, 7, 13, 15
constexpr uint32_t kNonDigits3361 = 0x54088;  // bits 3, 7, 14, 16, 18
constexpr uint32_t kCommas3361 = 0x14088;     // bits 3, 7, 14, 16

// Byte multipliers of the digit layout: (0, 100, 10, 1) for the three-digit
// lanes of x, y and type, (0, 0, 10, 1) for the hit-sound lanes and the two
// top time digits, (10, 1, 10, 1) for the two four-digit time lanes.
ZEMBRA_INLINE __m256i layout_byte_weights() {
    return _mm256_setr_epi8(0, 100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 0, 10, 1,  //
                            0, 0, 10, 1, 0, 0, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
}

// 16-bit multipliers: lanes 0-5 just add their two halves, the four-digit
// lanes 6 and 7 combine (10a + b) * 100 + (10c + d).
ZEMBRA_INLINE __m256i layout_word_weights() {
    return _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 1, 100, 1);
}

// After the 32-bit lanes d4..d7 are packed to 16 bits, (0, 0, 10000, 1)
// turns d6, d7 into the value of an up to eight-digit time in lane 5.
ZEMBRA_INLINE __m256i time_word_weights() {
    return _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 1, 0, 0, 10000, 1);
}

// Positions of the five lowest set bits of m (32 where there are fewer).
struct FivePositions {
    uint32_t p0, p1, p2, p3, p4;
};

ZEMBRA_INLINE FivePositions lowest_five(uint32_t m) {
    FivePositions r;
    r.p0 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    r.p1 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    r.p2 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    r.p3 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    r.p4 = _tzcnt_u32(m);
    return r;
}

}  // namespace

bool decode_fast_columns_avx2(const char* q, const char* line_end, const char* input_end,
                              const ScanConstants* constants, FastColumns* out) {
    const ptrdiff_t length = line_end - q;
    if (length < kShortestFastLine) return false;

    // q < line_end <= input_end, so the bounded load has at least one byte.
    const __m256i bytes = load_block(q, input_end);
    const uint32_t in_line = low_bits32(length);
    const __m256i comma_vector =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(constants->Comma));
    // Bytes at or past the line end are non-digits that are not commas, so
    // no column can run past the line end.
    const uint32_t commas = byte_mask(_mm256_cmpeq_epi8(bytes, comma_vector)) & in_line;
    const uint32_t non_digits = non_digit_mask(bytes) | ~in_line;

    const FastShapeEntry* entry;
    uint32_t p4;
    bool long_time;  // more than eight time digits
    if ((non_digits & 0x3FFFFu) == kNonDigits3351 && (commas & 0xFFFFu) == kCommas3351) {
        entry = &FastShapeTable[kFastShapeEntry3351];
        p4 = 17;
        long_time = false;
    } else if ((non_digits & 0x7FFFFu) == kNonDigits3361 && (commas & 0x1FFFFu) == kCommas3361) {
        entry = &FastShapeTable[kFastShapeEntry3361];
        p4 = 18;
        long_time = false;
    } else {
        const FivePositions p = lowest_five(non_digits);
        // The first four non-digits must all be commas. p3 <= 32; with p3 at
        // 32 the width test below fails anyway.
        const uint64_t through_p3 = (uint64_t{2} << p.p3) - 1;
        if (((non_digits ^ commas) & through_p3) != 0) return false;
        // Four 16-bit lanes: p0, and the distances between the commas. The
        // first sum sets a lane's top bit when p0 > 3, p1 - p0 > 4,
        // p2 - p1 > 11 or p3 - p2 > 4; the second, whose lanes each borrow
        // one from the lane below, when p0 < 1 or a distance is below 2.
        const uint64_t packed = uint64_t{p.p0} | (uint64_t{p.p1 - p.p0} << 16) |
                                (uint64_t{p.p2 - p.p1} << 32) | (uint64_t{p.p3 - p.p2} << 48);
        constexpr uint64_t kTopBits = 0x8000800080008000u;
        if (((packed + 0x7FFB7FF47FFB7FFCu) | (packed + 0xFFFDFFFDFFFDFFFFu)) & kTopBits) {
            return false;
        }
        const uint32_t hit_sound_span = p.p4 - p.p3;  // digits + 1
        if (hit_sound_span != 2 && hit_sound_span != 3) return false;
        // h = 60 p0 + 27 p1 + 2 p2 + p3 as the top lane of one product.
        const uint64_t positions = uint64_t{p.p0} | (uint64_t{p.p1} << 16) |
                                   (uint64_t{p.p2} << 32) | (uint64_t{p.p3} << 48);
        const uint32_t h = static_cast<uint32_t>((positions * 0x003C001B00020001u) >> 48);
        entry = &FastShapeTable[hit_sound_span + 2 * (h - 159)];
        p4 = p.p4;
        long_time = p.p2 - p.p1 > 9;
    }
    // The hit sound ends the line or is followed by a comma inside it.
    if (static_cast<ptrdiff_t>(p4) != length && ((commas >> p4) & 1u) == 0) return false;

    const __m256i zero_vector = _mm256_load_si256(reinterpret_cast<const __m256i*>(constants->Zero));
    __m256i digits = _mm256_sub_epi8(bytes, zero_vector);
    digits = _mm256_permutevar8x32_epi32(
        digits, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry->Lanes)));
    digits = _mm256_shuffle_epi8(
        digits, _mm256_load_si256(reinterpret_cast<const __m256i*>(entry->Shuffle)));
    const __m256i pairs = _mm256_maddubs_epi16(digits, layout_byte_weights());
    const __m256i lanes = _mm256_madd_epi16(pairs, layout_word_weights());

    alignas(32) uint32_t d[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), lanes);
    uint64_t time;
    if (!long_time) {
        // d4..d7 fit 16 bits; the pack repeats them in both halves of the
        // high 128 bits and one more multiply-add yields 10000 d6 + d7.
        const __m256i packed = _mm256_packus_epi32(lanes, lanes);
        const __m256i joined = _mm256_madd_epi16(packed, time_word_weights());
        time = static_cast<uint32_t>(_mm256_extract_epi32(joined, 5));
    } else {
        time = (uint64_t{d[5]} * 10000 + d[6]) * 10000 + d[7];
    }

    out->x = d[0];
    out->y = d[1];
    out->time = time;
    out->type = d[2];
    out->hit_sound = d[3] + d[4];
    out->terminator = q + p4;
    return true;
}

ZEMBRA_NAMESPACE_END

#endif  // ZEMBRA_FAST_PATHS
