// The vector decoders of the slider path reader: control points two at a
// time from one 32-byte window, a run of points from one 64-byte
// classification, one point from a 16-byte window, the length, and the text
// fields of a short line end. Compiled into the AVX2 core alone; the seam and
// the common contract of every slider decoder are in slider_fast_path.h.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "../base/bit_masks.h"
#include "../base/byte_blocks_avx2.h"
#include "../base/decimal_gather_avx2.h"
#include "../base/digit_words.h"
#include "../base/engine_config.h"
#include "../fields/int_fields.h"
#include "slider_text_fields.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Entry (nx - 1) * 4 + (ny - 1) gathers a point "|X:Y" of nx and ny digits
// (1 to 4 each) from a 16-byte window starting at the separator before it:
// X's digits right-aligned in lanes 0-3, Y's in lanes 4-7, zeros elsewhere.
inline constexpr std::array<std::array<uint8_t, 16>, 16> PointGatherTable = [] {
    std::array<std::array<uint8_t, 16>, 16> t{};
    for (unsigned nx = 1; nx <= 4; ++nx) {
        for (unsigned ny = 1; ny <= 4; ++ny) {
            std::array<uint8_t, 16>& e = t[(nx - 1) * 4 + (ny - 1)];
            for (uint8_t& b : e) b = 0x80;
            for (unsigned i = 0; i < nx; ++i) e[4 - nx + i] = static_cast<uint8_t>(1 + i);
            for (unsigned i = 0; i < ny; ++i) e[8 - ny + i] = static_cast<uint8_t>(nx + 2 + i);
        }
    }
    return t;
}();
static_assert(PointGatherTable[10][0] == 0x80 && PointGatherTable[10][1] == 1 &&
              PointGatherTable[10][5] == 5 && PointGatherTable[10][8] == 0x80);  // (3, 3)
static_assert(PointGatherTable[15][0] == 1 && PointGatherTable[15][4] == 6 &&
              PointGatherTable[15][7] == 9);  // (4, 4)

namespace slider_fast_detail {

// Decodes "|X:Y" from a 16-byte window whose byte 0 is the separator before
// the point, X and Y having nx and ny digits (1 to 4).
ZEMBRA_INLINE void decode_point_window(__m128i window, unsigned nx, unsigned ny, PathPoint* out) {
    __m128i v = _mm_sub_epi8(window, splat16<'0'>());
    v = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                PointGatherTable[(nx - 1) * 4 + (ny - 1)].data())));
    v = _mm_maddubs_epi16(v, _mm_set1_epi16(0x010A));   // bytes (10, 1)
    v = _mm_madd_epi16(v, _mm_set1_epi32(0x00010064));  // words (100, 1)
    // Lanes 0 and 1 hold X and Y as integers of at most four digits.
    _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtepi32_ps(v));
}

ZEMBRA_INLINE bool bit(uint32_t mask, uint32_t i) { return ((mask >> i) & 1u) != 0; }

}  // namespace slider_fast_detail

// Control points at a '|' of the point list.
//
// pipe: the '|' before a point (pipe < line_end). Loads the 32 bytes from
// pipe and decodes the point "|X:Y" when X and Y are 1 to 4 plain digits
// and the byte after Y is '|' or ',' inside the line; when that byte is '|'
// and the next point has the same shape, it is decoded as well. Shapes 3:3,
// 3:2 and 1:1 are confirmed by one mask comparison each; any other digit
// counts by the general test.
//
// Returns the number of points written to out[0], out[1] (0, 1 or 2; the
// caller provides room for two) and, when it is not 0, sets *cursor to the
// terminator of the last point decoded ('|' or ','), where the general
// reader's cursor would stand after reading Y and its (absent) blanks.
// Returns 0 without touching *cursor when the first point does not have the
// shape: a segment letter, a sign, a blank, a fraction, an exponent, a
// fifth digit, or a point that is cut by the line end. The values are whole
// numbers, so they need no truncation for old format versions.
//
// When two points are decoded and a segment letter was pending, the run the
// letter opens starts at the first of them: the caller closes the pending
// run as if it had stopped after out[0].
ZEMBRA_INLINE unsigned decode_path_points(const char* pipe, const char* line_end,
                                          const char* input_end, PathPoint* out,
                                          const char** cursor) {
    using namespace slider_fast_detail;
    const __m256i v = load_block(pipe, input_end);
    const uint32_t in_line = low_bits32(line_end - pipe);
    // Past the line end every byte is a non-digit and no separator.
    const uint32_t m = non_digit_mask(v) | ~in_line;
    const uint32_t colons = eq_mask<':'>(v) & in_line;
    const uint32_t pipes = eq_mask<'|'>(v) & in_line;
    const uint32_t ends =
        (eq_mask<','>(v) & in_line) | pipes;
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);

    // Shape 3:3, "|ddd:ddd|".
    if ((m & 0xFFu) == 0x11u && bit(colons, 4) && bit(ends, 8)) {
        decode_point_window(low, 3, 3, &out[0]);
        if (bit(pipes, 8) && ((m >> 8) & 0xFFu) == 0x11u && bit(colons, 12) && bit(ends, 16)) {
            decode_point_window(_mm_alignr_epi8(high, low, 8), 3, 3, &out[1]);
            *cursor = pipe + 16;
            return 2;
        }
        *cursor = pipe + 8;
        return 1;
    }
    // Shape 3:2, "|ddd:dd|".
    if ((m & 0x7Fu) == 0x11u && bit(colons, 4) && bit(ends, 7)) {
        decode_point_window(low, 3, 2, &out[0]);
        if (bit(pipes, 7) && (m & 0x3F80u) == 0x880u && bit(colons, 11) && bit(ends, 14)) {
            decode_point_window(_mm_alignr_epi8(high, low, 7), 3, 2, &out[1]);
            *cursor = pipe + 14;
            return 2;
        }
        *cursor = pipe + 7;
        return 1;
    }
    // Shape 1:1, "|d:d|".
    if ((m & 0xFu) == 0x5u && bit(colons, 2) && bit(ends, 4)) {
        decode_point_window(low, 1, 1, &out[0]);
        if (bit(pipes, 4) && (m & 0xF0u) == 0x50u && bit(colons, 6) && bit(ends, 8)) {
            decode_point_window(_mm_srli_si128(low, 4), 1, 1, &out[1]);
            *cursor = pipe + 8;
            return 2;
        }
        *cursor = pipe + 4;
        return 1;
    }
    // General: the first four non-digits after byte 0 (32 when fewer).
    uint32_t rest = m & ~1u;
    const uint32_t p1 = _tzcnt_u32(rest);
    rest = _blsr_u32(rest);
    const uint32_t p2 = _tzcnt_u32(rest);
    const uint32_t nx = p1 - 1, ny = p2 - p1 - 1;
    if (nx - 1 > 3 || ny - 1 > 3 || !bit(colons, p1) || !bit(ends, p2)) return 0;
    decode_point_window(low, nx, ny, &out[0]);
    *cursor = pipe + p2;
    if (!bit(pipes, p2)) return 1;
    rest = _blsr_u32(rest);
    const uint32_t p3 = _tzcnt_u32(rest);
    rest = _blsr_u32(rest);
    const uint32_t p4 = _tzcnt_u32(rest);
    const uint32_t nx2 = p3 - p2 - 1, ny2 = p4 - p3 - 1;
    if (nx2 - 1 > 3 || ny2 - 1 > 3 || !bit(colons, p3) || !bit(ends, p4)) return 1;
    // The same bytes as v holds from p2 on (p2 <= 10), zeros past input_end
    // included.
    decode_point_window(load_block16(pipe + p2, input_end), nx2, ny2, &out[1]);
    *cursor = pipe + p4;
    return 2;
}

// A run of control points classified 64 bytes at a time.
//
// list: the '|' before the first point of a plain point list (list <
// line_end). The 64 bytes from list are classified once (digits, '|', ':',
// ','); every point "|X:Y" whose terminating '|' or ',' lies inside them is
// then found from the separator mask and decoded from a 16-byte window of
// its own, so neither the widths of the coordinates nor the number of
// points puts a branch or a serial dependency between one point and the
// next: X and Y of 1 to 4 digits each take the same steps. (A test per
// common width was mispredicted on a large share of points, and the cursor
// it moved made each point wait for the one before.)
//
// Writes the points to out[0], out[1], ... (at most `room` of them) and
// returns how many; sets *cursor to the ',' that ends the list, or, when
// the list runs past the 64 bytes, to the '|' before the first point not
// yet decoded. Returns 0 with *cursor untouched when a point is not plain
// (a segment letter, a sign, a blank, a fraction, a fifth digit, an empty
// coordinate), when the line ends before the list does, or when `room` is
// too small: the caller then leaves the slider to the general reader. The
// values are whole numbers, as from decode_path_points.
ZEMBRA_INLINE uint64_t decode_point_list(const char* list, const char* line_end,
                                         const char* input_end, PathPoint* out, uint64_t room,
                                         const char** cursor) {
    using namespace slider_fast_detail;
    const __m256i low = load_block(list, input_end);
    const __m256i high = input_end - list > 32 ? load_block(list + 32, input_end)
                                               : _mm256_setzero_si256();

    // Past the line end every byte is a non-digit and no separator.
    const uint64_t in_line = low_bits64(line_end - list);
    const uint64_t non_digits = join_masks(non_digit_mask(low), non_digit_mask(high)) | ~in_line;
    const uint64_t colons = join_masks(eq_mask<':'>(low), eq_mask<':'>(high)) & in_line;
    const uint64_t pipes = join_masks(eq_mask<'|'>(low), eq_mask<'|'>(high)) & in_line;
    const uint64_t commas = join_masks(eq_mask<','>(low), eq_mask<','>(high)) & in_line;
    // The list ends at its first ','; the '|' before it separate the points.
    const uint64_t list_end = _tzcnt_u64(commas);  // 64: not inside the window
    uint64_t separators = (pipes & low_bits64(static_cast<ptrdiff_t>(list_end))) |
                          (list_end < 64 ? uint64_t{1} << list_end : 0);
    if (list_end == 64 && in_line != ~uint64_t{0}) return 0;  // the line ends first

    // The points taken are those whose terminator lies in the window: up to
    // the ',' when the list ends inside it, else up to the last '|'.
    const uint64_t last = 63 - _lzcnt_u64(separators);  // list[0], a '|', is bit 0
    const uint64_t count = static_cast<uint64_t>(_mm_popcnt_u64(separators)) - 1;
    if (count == 0 || count > room) return 0;
    // Between the first '|' and the last terminator only digits, colons and
    // the separators; one colon per point. With as many colons as points,
    // a colon in the middle of every point (checked below) leaves exactly
    // the separators at the ends.
    const uint64_t inside = low_bits64(static_cast<ptrdiff_t>(last)) & ~uint64_t{1};
    const uint64_t inside_colons = colons & inside;
    if ((non_digits & inside & ~(inside_colons | pipes)) != 0 ||
        static_cast<uint64_t>(_mm_popcnt_u64(inside_colons)) != count) {
        return 0;
    }
    // Then every point is taken the same way, without a branch: the widths
    // are gathered in `widths` and the colons found in `middles`, both
    // judged once after the last point. (Points written for a list that is
    // then declined lie past the caller's count.)
    uint64_t marks = _blsr_u64(separators | inside_colons);
    uint64_t widths = 0;   // nx - 1 and ny - 1 of every point, or-ed
    uint64_t middles = 0;  // the middle mark of every point
    uint64_t start = 0;    // list[start] is the '|' before the next point
    const bool windows_in_place = input_end - list >= static_cast<ptrdiff_t>(last) + 16;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t colon = _tzcnt_u64(marks);
        marks = _blsr_u64(marks);
        const uint64_t stop = _tzcnt_u64(marks);
        marks = _blsr_u64(marks);
        middles |= uint64_t{1} << colon;
        // nx - 1 and ny - 1 are 0 to 3 for widths of 1 to 4 digits.
        const uint64_t nx1 = colon - start - 2, ny1 = stop - colon - 2;
        widths |= nx1 | ny1;
        const char* sep = list + start;
        const __m128i window = ZEMBRA_LIKELY(windows_in_place)
                                   ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sep))
                                   : load_block16(sep, input_end);
        decode_point_window(window, static_cast<unsigned>(nx1 & 3) + 1,
                            static_cast<unsigned>(ny1 & 3) + 1, &out[i]);
        start = stop;
    }
    // The middle marks are exactly the colons: every point has its colon
    // between its separators.
    if ((widths & ~uint64_t{3}) != 0 || middles != inside_colons) return 0;
    *cursor = list + start;
    return count;
}

// One point from the 16 bytes at a '|', for the point after a segment letter
// (pipe: the '|' that follows the letter or its degree; pipe < line_end).
// Decodes "|X:Y" when X and Y are 1 to 4 plain digits and the byte after Y
// is '|' or ',' inside the line. Returns the position of that byte, or
// nullptr (nothing written) to decline.
ZEMBRA_INLINE const char* decode_path_point16(const char* pipe, const char* line_end,
                                              const char* input_end, PathPoint* out) {
    using namespace slider_fast_detail;
    const __m128i v = load_block16(pipe, input_end);
    const uint32_t in_line = low_bits32(line_end - pipe) & 0xFFFFu;
    const uint32_t m = non_digit_mask16(v) | ~in_line;
    const __m128i comma = splat16<','>();
    const __m128i colon = splat16<':'>();
    const __m128i bar = splat16<'|'>();
    const uint32_t colons = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, colon))) & in_line;
    const uint32_t ends = static_cast<uint32_t>(_mm_movemask_epi8(
                              _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, bar)))) &
                          in_line;
    uint32_t rest = m & ~1u;
    const uint32_t p1 = _tzcnt_u32(rest);
    const uint32_t p2 = _tzcnt_u32(_blsr_u32(rest));
    const uint32_t nx = p1 - 1, ny = p2 - p1 - 1;
    if (nx - 1 > 3 || ny - 1 > 3 || !bit(colons, p1) || !bit(ends, p2)) return nullptr;
    decode_point_window(v, nx, ny, out);
    return pipe + p2;
}

// Length. comma: the ',' before the length (comma < line_end). When the
// field starts with 1 to 8 digits, optionally followed by '.' and up to 13
// digits (at most 18 digits in all), is not followed by 'e' or 'E', has a
// mantissa of at most 2^53 and a value of at most 131072, stores the value
// and returns the position after the number and any blanks up to the line
// end, exactly as read_double_field (comma + 1, line_end, out, 131072)
// would. Otherwise returns nullptr and the caller runs read_double_field.
// Digits, '.' and 'e' are taken only from before the line end.
ZEMBRA_INLINE const char* decode_slider_length(const char* comma, const char* line_end,
                                               const char* input_end, double* out) {
    constexpr double kLengthBound = 131072.0;
    const char* first = comma + 1;
    const ptrdiff_t available = line_end - first;
    if (available <= 0) return nullptr;

    // The 32 bytes after the comma. Every byte read below lies inside them
    // (at most 8 integer digits, '.', 13 fraction digits, and the 8-byte
    // words that start at or before byte 17), so they are read in place
    // when 32 bytes remain before input_end, else from a zero-padded copy.
    const __m256i v = load_block(first, input_end);
    char copy[32];  // not aligned: an aligned local would realign the caller's stack
    const char* window = first;
    if (ZEMBRA_UNLIKELY(input_end - first < 32)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy), v);
        window = copy;
    }
    // Past the line end every byte counts as a non-digit; with no non-digit
    // at all the number runs past the window and is declined below.
    const uint32_t m = non_digit_mask(v) | ~low_bits32(available);

    const uint32_t ni = _tzcnt_u32(m);
    if (ni < 1 || ni > 8) return nullptr;
    // Whether a fraction follows is a coin toss on real files, so it is
    // taken without a branch (window[ni] is inside the window: ni <= 8).
    const uint32_t point = 0u - static_cast<uint32_t>((static_cast<ptrdiff_t>(ni) < available) &
                                                     (window[ni] == '.'));  // all ones or 0
    const uint32_t nf = _tzcnt_u32(m >> (ni + 1)) & point;
    if ((nf > 13) | (ni + nf > 18)) return nullptr;
    const uint32_t after = ni + ((1 + nf) & point);
    // An exponent belongs to the number: the general reader takes over.
    if (static_cast<ptrdiff_t>(after) < available &&
        (window[after] == 'e' || window[after] == 'E')) {
        return nullptr;
    }
    const uint64_t mantissa = decimal_mantissa(load_u64(window), load_u64(window + ni + 1),
                                               load_u64(window + ni + 9), ni, nf);
    if (mantissa > kTwoPow53) return nullptr;
    // Both operands are exact doubles: the one division rounds correctly.
    const double value = static_cast<double>(mantissa) / kPow10Double[nf];
    if (!(value <= kLengthBound)) return nullptr;
    *out = value;
    return skip_blanks(first + after, line_end);
}

// The text fields after the length when the rest of the line lies in the 32
// bytes from p (the ',' that ends the length): one bounded load gives every
// comma of the three fields (bit 0 is the comma at p; bits at or past the
// line end are cut away). Fills *fields as split_text_fields does and
// answers true; false (nothing written) for a longer rest.
ZEMBRA_INLINE bool split_short_text_fields(const char* p, const char* e, const char* input_end,
                                           TextFields* fields) {
    if (e - p > 32) return false;
    const char* const base = p;
    uint32_t commas = eq_mask<','>(load_block(base, input_end)) & low_bits32(e - base);
    // The field after the ',' at p, up to the next comma of the mask (the
    // bit of p is the lowest still set) or e.
    const auto take_field = [&] {
        commas = _blsr_u32(commas);
        const char* field_begin = p + 1;
        const char* field_end = commas != 0 ? base + _tzcnt_u32(commas) : e;
        p = field_end;
        return StrView{field_begin, static_cast<uint64_t>(field_end - field_begin)};
    };
    fields->set(kEdgeSounds, take_field());
    if (p >= e) return true;  // p is on a ',' or at the line end
    fields->set(kEdgeSets, take_field());
    if (p >= e) return true;
    fields->set(kHitSample, take_field());
    return true;
}

ZEMBRA_NAMESPACE_END
