// The timing-point line walk and fast decoder of timing_fast_path.h with
// 32-byte loads. Compiled into the AVX2 core alone.
//
// The walk loads the first 64 bytes of each line once; the line-end search,
// the shape test and the decoder all work from those two blocks, and the
// columns are read straight from the input, with no copy of the line.
#pragma once

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "../base/bit_masks.h"
#include "../base/byte_blocks_avx2.h"
#include "../base/decimal_gather_avx2.h"
#include "../base/digit_words.h"
#include "../base/engine_config.h"
#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// The line lengths the decoder can take: "0,0,0,0,0,0,0,0" up to the
// longest line of the shape (8 + 1 + 20 + 1 + 6 * 4 + 5 bytes).
inline constexpr ptrdiff_t kFastTimingLineMin = 15;
inline constexpr ptrdiff_t kFastTimingLineMax = 59;

// The decoder reads up to this many bytes from the line start (the sixteen
// bytes at column 6 of the longest line reach byte 75). Lines with fewer
// readable bytes in front of the input end are decoded from a zero-padded
// copy of their first 64 bytes.
inline constexpr ptrdiff_t kTimingReadSpan = 96;

struct TimingLine {
    const char* begin;
    const char* end;   // its LF or CR, or the input end
    __m256i low;       // the 64 bytes from begin; zeros past the input end
    __m256i high;
};

// The 64 bytes from q as two blocks, zeros past input_end. A short final
// block is copied out, so nothing at or past input_end is loaded; the copy
// is loaded last, so that no vector lives across its call. Requires
// q < input_end.
ZEMBRA_INLINE TimingLine load_timing_blocks(const char* q, const char* input_end) {
    TimingLine line;
    line.begin = q;
    const ptrdiff_t readable = input_end - q;
    if (ZEMBRA_LIKELY(readable >= 64)) {
        line.low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        line.high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
    } else if (readable > 32) {
        line.high = load_short_block(q + 32, input_end);
        line.low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    } else {
        line.low = load_block(q, input_end);
        line.high = _mm256_setzero_si256();
    }
    return line;
}

// The two blocks at the line start serve the line-end search and the shape
// test. Requires q < input_end.
ZEMBRA_INLINE TimingLine scan_timing_line(const char* q, const char* input_end) {
    TimingLine line = load_timing_blocks(q, input_end);
    const ptrdiff_t readable = input_end - q;
    const uint64_t ends = join_masks(line_end_mask(line.low), line_end_mask(line.high));
    if (ZEMBRA_LIKELY(ends != 0)) {
        line.end = q + _tzcnt_u64(ends);
    } else if (readable > 64) {
        // No line of the shape is this long: its blocks are not kept, so
        // that none lives across the search.
        line.low = line.high = _mm256_setzero_si256();
        line.end = find_line_end(q + 64, input_end);
    } else {
        line.end = input_end;
    }
    return line;
}

namespace timing_fast_detail {

// Three adjacent columns of 1 to 4 digits each, seen from the comma before
// them: the comma pattern has bit 0 (that comma) and one bit for the byte
// after each column (a comma, or the line end after column 8).
consteval uint32_t three_column_pattern(unsigned w1, unsigned w2, unsigned w3) {
    return 1u | (1u << (w1 + 1)) | (1u << (w1 + w2 + 2)) | (1u << (w1 + w2 + w3 + 3));
}

// Slot of a comma pattern in the tables below: a multiplicative hash that
// tells the 64 patterns of admissible widths apart (checked below).
inline constexpr uint64_t kPatternHashFactor = 0x795de6d825e651e9u;
inline constexpr unsigned kPatternSlotBits = 7;
inline constexpr unsigned kPatternSlots = 1u << kPatternSlotBits;

ZEMBRA_INLINE constexpr uint32_t pattern_slot(uint64_t pattern) {
    return static_cast<uint32_t>((pattern * kPatternHashFactor) >> (64 - kPatternSlotBits));
}

// Per slot: the pattern it belongs to (0, which no line gives, for a free
// slot) and the shuffle controls that put the three columns, read as 16
// bytes from the first digit of the first, each right-aligned into its own
// 4-byte lane. `head` serves columns 3-5, all three into lanes 0-2; `tail`
// serves columns 6-8 into lanes 0-2 as well, column 7 by its first digit
// alone (only that byte counts) and its other digits into lane 3. Other
// bytes select zero.
struct alignas(16) ThreeColumnShuffle {
    uint8_t bytes[16];
};

struct ThreeColumnTables {
    std::array<uint32_t, kPatternSlots> pattern;
    std::array<ThreeColumnShuffle, kPatternSlots> head;
    std::array<ThreeColumnShuffle, kPatternSlots> tail;
};

consteval ThreeColumnShuffle three_column_shuffle(unsigned w1, unsigned w2, unsigned w3,
                                                  bool whole_middle) {
    const unsigned width[3] = {w1, w2, w3};
    ThreeColumnShuffle s{};
    for (uint8_t& b : s.bytes) b = 0x80;
    unsigned from = 0;
    for (unsigned column = 0; column < 3; ++column) {
        const unsigned taken = column == 1 && !whole_middle ? 1 : width[column];
        for (unsigned i = 0; i < taken; ++i) {
            s.bytes[4 * column + 4 - taken + i] = static_cast<uint8_t>(from + i);
        }
        // The middle column's other digits go to lane 3, where the digit
        // check sees them and nothing reads their value.
        for (unsigned i = taken; i < width[column]; ++i) {
            s.bytes[12 + 4 - width[column] + i] = static_cast<uint8_t>(from + i);
        }
        from += width[column] + 1;
    }
    return s;
}

consteval ThreeColumnTables build_three_column_tables() {
    ThreeColumnTables t{};
    for (unsigned w1 = 1; w1 <= 4; ++w1) {
        for (unsigned w2 = 1; w2 <= 4; ++w2) {
            for (unsigned w3 = 1; w3 <= 4; ++w3) {
                const uint32_t pattern = three_column_pattern(w1, w2, w3);
                const uint32_t slot = pattern_slot(pattern);
                t.pattern[slot] = pattern;
                t.head[slot] = three_column_shuffle(w1, w2, w3, true);
                t.tail[slot] = three_column_shuffle(w1, w2, w3, false);
            }
        }
    }
    return t;
}

inline constexpr ThreeColumnTables kThreeColumnTables = build_three_column_tables();

consteval bool patterns_have_own_slots() {
    unsigned used = 0;
    for (uint32_t p : kThreeColumnTables.pattern) used += p != 0 ? 1u : 0u;
    return used == 64;
}
static_assert(patterns_have_own_slots(), "the hash must give each admissible pattern its own slot");

}  // namespace timing_fast_detail

// Controls of decimal_gather_avx2.h for a window in the high eight bytes of
// a 128-bit half: entry k right-aligns the first k bytes of bytes 8-15.
inline constexpr std::array<uint64_t, 9> kDecimalGatherHigh = [] {
    std::array<uint64_t, 9> t{};
    for (unsigned k = 0; k <= 8; ++k) t[k] = DecimalGatherTable[k] + 0x0808080808080808u;
    return t;
}();

// Column 2 [begin, comma), of the shape but with a mantissa above 2^53, by
// the general conversion; NaN (which no such column gives) should that not
// end at the comma. Out of line, and the value returned rather than stored,
// so that the decoder keeps it in a register.
double convert_beat_length(const char* begin, const char* comma);

// The shape test and decoder of timing_fast_path.h on the line [q, q +
// length) whose first 64 bytes are low and high, reading the line's bytes
// at `base`: q itself when at least kTimingReadSpan bytes are readable
// there, else a zero-padded copy.
//
// One straight-line kernel on purpose: the masks and comma positions stay
// in registers from the shape test to the stores.
ZEMBRA_INLINE bool decode_timing_block(const char* q, ptrdiff_t length, __m256i low,
                                       __m256i high, const char* base, double time_offset,
                                       TimingPoint* out) {
    using namespace timing_fast_detail;
    if (static_cast<size_t>(length - kFastTimingLineMin) >
        static_cast<size_t>(kFastTimingLineMax - kFastTimingLineMin)) {
        return false;
    }
    const uint64_t in_line = low_bits64(length);
    const uint64_t commas = join_masks(eq_mask<','>(low), eq_mask<','>(high)) & in_line;
    if (_mm_popcnt_u64(commas) != 7) return false;

    // Columns 3 to 8 (the last runs to the line end): 1 to 4 digits each,
    // as their comma patterns say, three columns at a time.
    const uint32_t c1 = static_cast<uint32_t>(_tzcnt_u64(_blsr_u64(commas)));
    const uint64_t after_c1 = commas >> c1;
    const uint64_t c4_bit = _pdep_u64(8, after_c1);  // the fourth comma from c1 on
    const uint64_t head_pattern = after_c1 & _blsmsk_u64(c4_bit);
    const uint32_t head_slot = pattern_slot(head_pattern);
    if (kThreeColumnTables.pattern[head_slot] != head_pattern) return false;
    const uint32_t c4 = c1 + static_cast<uint32_t>(_tzcnt_u64(c4_bit));
    const uint64_t tail_pattern =
        (commas >> c4) | (uint64_t{1} << (static_cast<uint32_t>(length) - c4));
    const uint32_t tail_slot = pattern_slot(tail_pattern);
    if (kThreeColumnTables.pattern[tail_slot] != tail_pattern) return false;
    // Column 1: 1 to 8 bytes.
    const uint32_t c0 = static_cast<uint32_t>(_tzcnt_u64(commas));
    if (c0 - 1 > 7) return false;
    // Column 2: an optional '-', the integer digits up to the first '.' or
    // the comma, then the fraction digits. Column 2 ends by byte 29 on every
    // line of the shape, so the first block holds its point.
    const uint32_t col2 = c0 + 1;
    const uint32_t negative = base[col2] == '-' ? 1u : 0u;
    const uint32_t int_start = col2 + negative;
    const uint64_t points = uint64_t{eq_mask<'.'>(low)} & ~low_bits64(int_start);
    const uint32_t int_end = static_cast<uint32_t>(_tzcnt_u64(points | (uint64_t{1} << c1)));
    const uint32_t has_point = int_end != c1 ? 1u : 0u;
    const uint32_t ni = int_end - int_start;
    const uint32_t nf = c1 - int_end - has_point;
    if (ni - 1 > 7 || nf > 13 || ni + nf > 18) return false;

    // Columns 3-5 from column 3's first byte, 6-8 from column 6's: lanes
    // (meter, sample set, sample index, 0 | volume, column 7's first digit,
    // effects, the rest of column 7).
    __m256i columns = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + c1 + 1))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + c4 + 1)), 1);
    const __m256i columns_shuffle = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(
            reinterpret_cast<const __m128i*>(kThreeColumnTables.head[head_slot].bytes))),
        _mm_load_si128(
            reinterpret_cast<const __m128i*>(kThreeColumnTables.tail[tail_slot].bytes)),
        1);
    columns = _mm256_shuffle_epi8(_mm256_sub_epi8(columns, splat32<'0'>()), columns_shuffle);

    // Column 1, the integer digits and the fraction's first eight and
    // further digits, each right-aligned into 8 bytes by one shuffle.
    const uint32_t nf_head = nf < 8 ? nf : 8;
    const uint32_t nf_rest = nf - nf_head;
    const __m256i digits_shuffle = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_set_epi64x(static_cast<long long>(kDecimalGatherHigh[ni]),
                                              static_cast<long long>(DecimalGatherTable[c0]))),
        _mm_set_epi64x(static_cast<long long>(kDecimalGatherHigh[nf_rest]),
                       static_cast<long long>(DecimalGatherTable[nf_head])),
        1);
    __m256i digits = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_set_epi64x(static_cast<long long>(load_u64(base + int_start)),
                                              static_cast<long long>(load_u64(base)))),
        _mm_set_epi64x(static_cast<long long>(load_u64(base + int_end + 9)),
                       static_cast<long long>(load_u64(base + int_end + 1))),
        1);
    digits = _mm256_shuffle_epi8(_mm256_sub_epi8(digits, splat32<'0'>()), digits_shuffle);

    // The two shuffles took every byte of the line but the commas, the sign
    // and the point: the line has the shape when each of those is a digit
    // (0 to 9 once '0' is taken away; the unused bytes are 0).
    const __m256i over_nine =
        _mm256_subs_epu8(_mm256_max_epu8(columns, digits), splat32<9>());
    if (!_mm256_testz_si256(over_nine, over_nine)) return false;

    columns = _mm256_maddubs_epi16(columns, _mm256_set1_epi16(0x010A));   // bytes (10, 1)
    columns = _mm256_madd_epi16(columns, _mm256_set1_epi32(0x00010064));  // words (100, 1)
    if (static_cast<uint32_t>(_mm256_extract_epi32(columns, 1)) > 3) return false;  // sample sets 0-3

    // One 32-bit lane each for column 1, the integer digits, and the
    // fraction's head and rest (lanes 0, 1, 4, 5).
    digits = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));         // bytes (10, 1)
    digits = _mm256_madd_epi16(digits, _mm256_set1_epi32(0x00010064));        // words (100, 1)
    digits = _mm256_packus_epi32(digits, digits);                             // 4-digit groups
    digits = _mm256_madd_epi16(digits, _mm256_set1_epi32(0x00012710));        // words (10000, 1)
    const __m128i integer_lanes = _mm256_castsi256_si128(digits);
    const __m128i fraction_lanes = _mm256_extracti128_si256(digits, 1);
    const uint64_t time = static_cast<uint32_t>(_mm_cvtsi128_si32(integer_lanes));
    const uint64_t integer = static_cast<uint32_t>(_mm_extract_epi32(integer_lanes, 1));
    const uint64_t head = static_cast<uint32_t>(_mm_cvtsi128_si32(fraction_lanes));
    const uint64_t tail = static_cast<uint32_t>(_mm_extract_epi32(fraction_lanes, 1));
    const uint64_t mantissa = (integer * kPow10U64[nf_head] + head) * kPow10U64[nf_rest] + tail;

    double beat_length;
    if (ZEMBRA_LIKELY(mantissa <= kTwoPow53)) {
        // Both the mantissa and 10^nf are exact doubles: one rounding.
        beat_length = static_cast<double>(static_cast<int64_t>(mantissa)) / kPow10Double[nf];
        if (negative != 0) beat_length = -beat_length;
    } else {
        beat_length = convert_beat_length(q + col2, q + c1);
        if (std::isnan(beat_length)) return false;
    }

    out->Time = time_offset + static_cast<double>(static_cast<int64_t>(time));
    out->BeatLength = beat_length;
    // Meter, sample set, sample index, volume; then Uninherited (1 exactly
    // when column 7's first digit is 1) with its zero padding, and the
    // effects.
    __m256i fields =
        _mm256_permutevar8x32_epi32(columns, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    const __m256i first_digit_one =
        _mm256_cmpeq_epi32(fields, _mm256_setr_epi32(-1, -1, -1, -1, 1, -1, -1, -1));
    fields = _mm256_blend_epi32(fields, _mm256_abs_epi32(first_digit_one), 0x10);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out->Meter), _mm256_castsi256_si128(fields));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out->Uninherited),
                     _mm256_extracti128_si256(fields, 1));
    return true;
}

// decode_timing_block on a copy of the line's 64 bytes followed by 32 zero
// bytes: for a line fewer than kTimingReadSpan bytes before the input end.
bool decode_timing_line_near_end(const char* q, ptrdiff_t length, __m256i low, __m256i high,
                                 double time_offset, TimingPoint* out);

// The fast decoder on a line from the walk; false, writing nothing, when the
// line is not of the shape.
ZEMBRA_INLINE bool decode_timing_line(const TimingLine& line, const char* input_end,
                                      double time_offset, TimingPoint* out) {
    const ptrdiff_t length = line.end - line.begin;
    if (ZEMBRA_LIKELY(input_end - line.begin >= kTimingReadSpan)) {
        return decode_timing_block(line.begin, length, line.low, line.high, line.begin,
                                   time_offset, out);
    }
    return decode_timing_line_near_end(line.begin, length, line.low, line.high, time_offset, out);
}

// The fast path on the line [q, line_end) alone, loads bounded by
// input_end, for holding it against the general reader
// (timing_fast_path_avx2.cpp).
bool decode_timing_point_fast(const char* q, const char* line_end, const char* input_end,
                              int32_t time_offset, TimingPoint* out);

ZEMBRA_NAMESPACE_END
