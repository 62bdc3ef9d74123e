// Vector decoder of the five leading columns of a hit-object line
// (x, y, time, type, hit sound) from the line's first 32 bytes, which the
// line walk (object_lines_avx2.h) has already loaded, and the test of the
// commonest hit-sample ending. Compiled into the AVX2 core alone; the seam
// is fast_columns.h.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "../base/bit_masks.h"
#include "../base/byte_blocks_avx2.h"
#include "../base/engine_config.h"
#include "fast_shape.h"
#include "fast_shape_table.h"
#include "object_lines.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// What the block decoder delivers for a line of the fast shape.
struct FastColumns {
    __m256i lanes;           // 32-bit d0..d7: x, y, type, the two hit-sound lanes, time lanes
    uint64_t time;           // 0..9999999999: may exceed the accepted range, the caller rejects that
    const char* terminator;  // the ',' or line end after the hit sound
};

// x, y, type and hit sound as the first 16 bytes of a HitObject: X and Y as
// floats, Type and HitSound as 32-bit integers.
ZEMBRA_INLINE __m128i fast_columns_head(const FastColumns& b) {
    const __m128i low = _mm256_castsi256_si128(b.lanes);
    const __m128i high = _mm256_extracti128_si256(b.lanes, 1);
    // d4 (the units digit when the high half had to take it) joins d3.
    const __m128i sum = _mm_add_epi32(low, _mm_slli_si128(high, 12));
    const __m128 xy = _mm_cvtepi32_ps(sum);
    return _mm_castps_si128(_mm_blend_ps(xy, _mm_castsi128_ps(sum), 0xC));
}

namespace fast_columns_detail {

// Shortest line of the shape: "0,0,0,0,0".
inline constexpr ptrdiff_t kShortestFastLine = 9;

}  // namespace fast_columns_detail

// The shape test and decoding of the five leading columns of a line from its
// first 32 bytes, already loaded (`bytes`: the line's bytes from its first,
// q; what follows the line end may be anything). length is the line's length
// (line end minus first byte, possibly above 32). True and *out filled for a
// line of the fast shape, false otherwise. Only bytes before the line end
// can influence the result: the others count as non-digits that are not
// commas, so no column can reach past the line end.
//
// One straight-line kernel on purpose: every line of a section runs it, and
// split into steps its masks and positions would cross calls that the
// compiler then keeps in memory.
ZEMBRA_INLINE bool decode_fast_block(__m256i bytes, const char* q, ptrdiff_t length,
                                     FastColumns* out) {
    using namespace fast_columns_detail;
    if (length < kShortestFastLine) return false;
    const uint32_t in_line = low_bits32(length);
    const uint32_t commas = eq_mask<','>(bytes) & in_line;
    const uint32_t non_digits = non_digit_mask(bytes) | ~in_line;
    // Every shape, the commonest ones too, goes through the one test below:
    // a separate test for the commonest shapes was a branch the mixed widths
    // of real files mispredict on a large share of lines.
    // Positions of the five lowest non-digits (32 where there are fewer).
    uint32_t m = non_digits;
    const uint32_t p0 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    const uint32_t p1 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    const uint32_t p2 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    const uint32_t p3 = _tzcnt_u32(m);
    m = _blsr_u32(m);
    const uint32_t p4 = _tzcnt_u32(m);
    // The first four non-digits must all be commas. p3 <= 32; with p3 at
    // 32 the width test below fails anyway.
    const uint64_t through_p3 = (uint64_t{2} << p3) - 1;
    if (((non_digits ^ commas) & through_p3) != 0) return false;
    const uint32_t hit_sound_span = p4 - p3;  // digits + 1
    if (hit_sound_span != 2 && hit_sound_span != 3) return false;
    // h = 60 p0 + 27 p1 + 2 p2 + p3 as the top lane of one product (exact
    // for any positions up to 32: no lower lane carries into it). The
    // table of positions by h then checks all four widths at once.
    const uint64_t positions =
        uint64_t{p0} | (uint64_t{p1} << 16) | (uint64_t{p2} << 32) | (uint64_t{p3} << 48);
    const uint32_t h = static_cast<uint32_t>((positions * 0x003C001B00020001u) >> 48);
    if (h - kFastShapeLowestH >= kFastShapeHCount ||
        FastShapePositionsByH[h - kFastShapeLowestH] != positions) {
        return false;
    }
    const FastShapeEntry& entry = FastShapeTable[hit_sound_span + 2 * (h - 159)];
    const __m256i lanes_control =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.Lanes));
    const __m256i shuffle_control =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.Shuffle));
    const bool long_time = p2 - p1 > 9;  // more than eight time digits
    // The hit sound ends the line or is followed by a comma inside it.
    if (static_cast<ptrdiff_t>(p4) != length && ((commas >> p4) & 1u) == 0) return false;

    // Byte multipliers of the digit layout: (0, 100, 10, 1) for the
    // three-digit lanes of x, y and type, (0, 0, 10, 1) for the hit-sound
    // lanes and the two top time digits, (10, 1, 10, 1) for the two
    // four-digit time lanes. Then 16-bit multipliers: lanes 0-5 just add
    // their two halves, the four-digit lanes 6 and 7 combine
    // (10a + b) * 100 + (10c + d).
    const __m256i byte_weights =
        _mm256_setr_epi8(0, 100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 0, 10, 1,  //
                         0, 0, 10, 1, 0, 0, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
    const __m256i word_weights =
        _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 1, 100, 1);
    __m256i digits = _mm256_sub_epi8(bytes, splat32<'0'>());
    digits = _mm256_permutevar8x32_epi32(digits, lanes_control);
    digits = _mm256_shuffle_epi8(digits, shuffle_control);
    const __m256i lanes =
        _mm256_madd_epi16(_mm256_maddubs_epi16(digits, byte_weights), word_weights);

    uint64_t time;
    if (!long_time) {
        // d4..d7 fit 16 bits; the pack repeats them in both halves of the
        // high 128 bits and (0, 0, 10000, 1) yields 10000 d6 + d7 in lane 5.
        const __m256i time_weights =
            _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000, 1, 0, 0, 10000, 1);
        const __m256i joined = _mm256_madd_epi16(_mm256_packus_epi32(lanes, lanes), time_weights);
        time = static_cast<uint32_t>(_mm256_extract_epi32(joined, 5));
    } else {
        const __m128i high = _mm256_extracti128_si256(lanes, 1);
        time = (uint64_t{static_cast<uint32_t>(_mm_extract_epi32(high, 1))} * 10000 +
                static_cast<uint32_t>(_mm_extract_epi32(high, 2))) *
                   10000 +
               static_cast<uint32_t>(_mm_extract_epi32(high, 3));
    }
    out->lanes = lanes;
    out->time = time;
    out->terminator = q + p4;
    return true;
}

// The fast shape test and decoder of fast_columns.h on a line from the walk.
ZEMBRA_INLINE bool decode_fast_columns(const ObjectLine& line, FastColumns* out) {
    return decode_fast_block(line.head, line.begin, line.end - line.begin, out);
}

// The record of a fast-shape line before finishing, as the general route
// builds it from the same columns, with x, y, type and hit sound taken from
// the decoder's lanes at once. Never declines.
ZEMBRA_INLINE bool take_fast_columns(const FastColumns& columns, HitObject* object) {
    HitObject& o = *object;
    const __m128i head = fast_columns_head(columns);
    std::memcpy(&o, &head, sizeof head);  // X, Y, Type, HitSound
    o.Time = static_cast<double>(columns.time);
    o.EndTime = 0.0;
    o.SliderIndex = -1;
    o.NewCombo = 0;
    o.ComboSkip = 0;
    o.Padding[0] = 0;
    o.Padding[1] = 0;
    o.HitSample = StrView{nullptr, 0};
    return true;
}

// True when exactly eight bytes lie in [begin, line_end), being digit ':'
// digit ':' digit ':' digit ':' (one ASCII digit each): the commonest hit
// sample, which then runs to the line end. Reads only bytes inside the line.
ZEMBRA_INLINE bool check_sample_ending(const char* begin, const char* line_end) {
    if (line_end - begin != 8) return false;
    // Adding 0x50 maps '0'..'9' onto 0x80..0x89 and adding 0x46 maps ':' onto
    // 0x80: as signed bytes exactly these land at or below 0x89 and 0x80.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(begin));
    const __m128i add = _mm_setr_epi8(0x50, 0x46, 0x50, 0x46, 0x50, 0x46, 0x50, 0x46, 0, 0, 0,
                                      0, 0, 0, 0, 0);
    const __m128i limit = _mm_setr_epi8(
        static_cast<char>(0x89), static_cast<char>(0x80), static_cast<char>(0x89),
        static_cast<char>(0x80), static_cast<char>(0x89), static_cast<char>(0x80),
        static_cast<char>(0x89), static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i over = _mm_cmpgt_epi8(_mm_add_epi8(bytes, add), limit);
    return (_mm_movemask_epi8(over) & 0xFF) == 0;
}

// The plain-value entry of the decoder, for holding it against
// decode_fast_columns_by_definition: the line [q, line_end), loads bounded by
// input_end (fast_columns_avx2.cpp).
bool decode_fast_columns_avx2(const char* q, const char* line_end, const char* input_end,
                              FastColumnValues* out);

ZEMBRA_NAMESPACE_END
