// Fast routes of the slider path reader: control points two at a time from
// one 32-byte window, one point from a 16-byte window, single coordinates,
// the slide count and the length by word-parallel arithmetic.
//
// Every function here either yields exactly what the scalar readers yield
// for the same text (read_float_field with bound 131072 for a coordinate,
// read_int_field for the slide count, read_double_field with bound 131072
// for the length: the same value, the same cursor) or declines, and the
// caller then runs the scalar reader. None of them fails a slider: a text
// the scalar reader would reject is always declined.
//
// Common arguments: line_end is the end of the slider's line (its CR or LF,
// or the end of the input); input_end is the end of the input. Windows are
// loaded with loads bounded by input_end, so they may reach past line_end
// but never past input_end, and nothing at or past line_end influences a
// result.
#pragma once

#include "../base/engine_config.h"

#if ZEMBRA_FAST_PATHS

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "../base/byte_blocks_avx2.h"
#include "../base/int_scan.h"
#include "../base/parse_state.h"
#include "../base/digit_words.h"
#include "../fields/int_fields.h"
#include "../base/decimal_gather_avx2.h"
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

ZEMBRA_INLINE __m256i broadcast(const uint8_t (&bytes)[32]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Decodes "|X:Y" from a 16-byte window whose byte 0 is the separator before
// the point, X and Y having nx and ny digits (1 to 4).
ZEMBRA_INLINE void decode_point_window(__m128i window, unsigned nx, unsigned ny,
                                       const ScanConstants* constants, PathPoint* out) {
    __m128i v = _mm_sub_epi8(
        window, _mm_load_si128(reinterpret_cast<const __m128i*>(constants->Zero)));
    v = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                PointGatherTable[(nx - 1) * 4 + (ny - 1)].data())));
    v = _mm_maddubs_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(constants->ByteWeights)));
    v = _mm_madd_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(constants->WordWeights)));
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
// terminator of the last point decoded ('|' or ','), where the scalar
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
                                          const char* input_end, const ScanConstants* constants,
                                          PathPoint* out, const char** cursor) {
    using namespace slider_fast_detail;
    const __m256i v = load_block(pipe, input_end);
    const uint32_t in_line = low_bits32(line_end - pipe);
    // Past the line end every byte is a non-digit and no separator.
    const uint32_t m = non_digit_mask(v) | ~in_line;
    const uint32_t colons = byte_mask(_mm256_cmpeq_epi8(v, broadcast(constants->Colon))) & in_line;
    const uint32_t pipes = byte_mask(_mm256_cmpeq_epi8(v, broadcast(constants->Pipe))) & in_line;
    const uint32_t ends =
        (byte_mask(_mm256_cmpeq_epi8(v, broadcast(constants->Comma))) & in_line) | pipes;
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);

    // Shape 3:3, "|ddd:ddd|".
    if ((m & 0xFFu) == 0x11u && bit(colons, 4) && bit(ends, 8)) {
        decode_point_window(low, 3, 3, constants, &out[0]);
        if (bit(pipes, 8) && ((m >> 8) & 0xFFu) == 0x11u && bit(colons, 12) && bit(ends, 16)) {
            decode_point_window(_mm_alignr_epi8(high, low, 8), 3, 3, constants, &out[1]);
            *cursor = pipe + 16;
            return 2;
        }
        *cursor = pipe + 8;
        return 1;
    }
    // Shape 3:2, "|ddd:dd|".
    if ((m & 0x7Fu) == 0x11u && bit(colons, 4) && bit(ends, 7)) {
        decode_point_window(low, 3, 2, constants, &out[0]);
        if (bit(pipes, 7) && (m & 0x3F80u) == 0x880u && bit(colons, 11) && bit(ends, 14)) {
            decode_point_window(_mm_alignr_epi8(high, low, 7), 3, 2, constants, &out[1]);
            *cursor = pipe + 14;
            return 2;
        }
        *cursor = pipe + 7;
        return 1;
    }
    // Shape 1:1, "|d:d|".
    if ((m & 0xFu) == 0x5u && bit(colons, 2) && bit(ends, 4)) {
        decode_point_window(low, 1, 1, constants, &out[0]);
        if (bit(pipes, 4) && (m & 0xF0u) == 0x50u && bit(colons, 6) && bit(ends, 8)) {
            decode_point_window(_mm_srli_si128(low, 4), 1, 1, constants, &out[1]);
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
    decode_point_window(low, nx, ny, constants, &out[0]);
    *cursor = pipe + p2;
    if (!bit(pipes, p2)) return 1;
    rest = _blsr_u32(rest);
    const uint32_t p3 = _tzcnt_u32(rest);
    rest = _blsr_u32(rest);
    const uint32_t p4 = _tzcnt_u32(rest);
    const uint32_t nx2 = p3 - p2 - 1, ny2 = p4 - p3 - 1;
    if (nx2 - 1 > 3 || ny2 - 1 > 3 || !bit(colons, p3) || !bit(ends, p4)) return 1;
    // p2 <= 10, so the second point's 16 bytes lie inside the 32 loaded.
    alignas(32) uint8_t bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), v);
    decode_point_window(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p2)), nx2, ny2,
                        constants, &out[1]);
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
// too small: the caller then leaves the slider to the scalar reader. The
// values are whole numbers, as from decode_path_points.
ZEMBRA_INLINE uint64_t decode_point_list(const char* list, const char* line_end,
                                         const char* input_end, const ScanConstants* constants,
                                         PathPoint* out, uint64_t room, const char** cursor) {
    using namespace slider_fast_detail;
    const __m256i low = load_block(list, input_end);
    const __m256i high = input_end - list > 32 ? load_block(list + 32, input_end)
                                               : _mm256_setzero_si256();
    const auto mask64 = [&](__m256i c) {
        return join_masks(byte_mask(_mm256_cmpeq_epi8(low, c)),
                          byte_mask(_mm256_cmpeq_epi8(high, c)));
    };
    // Past the line end every byte is a non-digit and no separator.
    const uint64_t in_line = low_bits64(line_end - list);
    const uint64_t non_digits = join_masks(non_digit_mask(low), non_digit_mask(high)) | ~in_line;
    const uint64_t colons = mask64(broadcast(constants->Colon)) & in_line;
    const uint64_t pipes = mask64(broadcast(constants->Pipe)) & in_line;
    const uint64_t commas = mask64(broadcast(constants->Comma)) & in_line;
    // The list ends at its first ','; the '|' before it separate the points.
    const uint64_t list_end = _tzcnt_u64(commas);  // 64: not inside the window
    uint64_t separators = (pipes & low_bits64(static_cast<ptrdiff_t>(list_end))) |
                          (list_end < 64 ? uint64_t{1} << list_end : 0);
    if (list_end == 64 && in_line != ~uint64_t{0}) return 0;  // the line ends first

    uint64_t count = 0;
    uint64_t start = 0;  // list[start] is the '|' before the next point
    for (;;) {
        separators = _blsr_u64(separators);
        if (separators == 0) break;  // the point runs past the window
        const uint64_t stop = _tzcnt_u64(separators);
        // Exactly one non-digit between the separators, a ':' with 1 to 4
        // digits on either side.
        const uint64_t inside = low_bits64(static_cast<ptrdiff_t>(stop)) &
                                ~low_bits64(static_cast<ptrdiff_t>(start + 1));
        const uint64_t gaps = non_digits & inside;
        const uint64_t colon = _tzcnt_u64(gaps);
        const uint64_t nx = colon - start - 1, ny = stop - colon - 1;
        if (gaps == 0 || _blsr_u64(gaps) != 0 || (gaps & colons) == 0 || nx - 1 > 3 ||
            ny - 1 > 3 || count == room) {
            return 0;
        }
        const char* sep = list + start;
        const __m128i window = ZEMBRA_LIKELY(input_end - sep >= 16)
                                   ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sep))
                                   : load_block16(sep, input_end);
        decode_point_window(window, static_cast<unsigned>(nx), static_cast<unsigned>(ny), constants,
                            &out[count]);
        ++count;
        start = stop;
        if (stop == list_end) break;
    }
    if (count != 0) *cursor = list + start;
    return count;
}

// One point from the 16 bytes at a '|', for the point after a segment letter
// (pipe: the '|' that follows the letter or its degree; pipe < line_end).
// Decodes "|X:Y" when X and Y are 1 to 4 plain digits and the byte after Y
// is '|' or ',' inside the line. Returns the position of that byte, or
// nullptr (nothing written) to decline.
ZEMBRA_INLINE const char* decode_path_point16(const char* pipe, const char* line_end,
                                              const char* input_end,
                                              const ScanConstants* constants, PathPoint* out) {
    using namespace slider_fast_detail;
    const __m128i v = load_block16(pipe, input_end);
    const uint32_t in_line = low_bits32(line_end - pipe) & 0xFFFFu;
    const uint32_t m = non_digit_mask16(v) | ~in_line;
    const __m128i comma = _mm_load_si128(reinterpret_cast<const __m128i*>(constants->Comma));
    const __m128i colon = _mm_load_si128(reinterpret_cast<const __m128i*>(constants->Colon));
    const __m128i bar = _mm_load_si128(reinterpret_cast<const __m128i*>(constants->Pipe));
    const uint32_t colons = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, colon))) & in_line;
    const uint32_t ends = static_cast<uint32_t>(_mm_movemask_epi8(
                              _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, bar)))) &
                          in_line;
    uint32_t rest = m & ~1u;
    const uint32_t p1 = _tzcnt_u32(rest);
    const uint32_t p2 = _tzcnt_u32(_blsr_u32(rest));
    const uint32_t nx = p1 - 1, ny = p2 - p1 - 1;
    if (nx - 1 > 3 || ny - 1 > 3 || !bit(colons, p1) || !bit(ends, p2)) return nullptr;
    decode_point_window(v, nx, ny, constants, out);
    return pipe + p2;
}

// X alone. first: the byte after the '|' (first <= line_end). When 1 to 4
// digits start there and the byte after them is ':' inside the line, stores
// their value and returns the position of the ':'; otherwise returns nullptr
// and the caller reads X with read_float_field from `first`.
ZEMBRA_INLINE const char* decode_point_x(const char* first, const char* line_end,
                                         const char* input_end, float* out) {
    using namespace slider_fast_detail;
    const uint64_t w = load_u64_bounded(first, input_end);
    const unsigned n = count_leading_digits(w);
    if (n < 1 || n > 4 || line_end - first <= static_cast<ptrdiff_t>(n)) return nullptr;
    if (static_cast<char>(w >> (8 * n)) != ':') return nullptr;
    *out = static_cast<float>(digits_value4(static_cast<uint32_t>(w), n));
    return first + n;
}

// Y alone. first: the byte after the ':' (first <= line_end). When 1 to 4
// digits start there and the byte after them is ':', '|' or ',' inside the
// line, stores their value and returns the position of that byte (a ':' is
// for the point loop to reject); otherwise returns nullptr and the caller
// reads Y with read_float_field from `first`.
ZEMBRA_INLINE const char* decode_point_y(const char* first, const char* line_end,
                                         const char* input_end, float* out) {
    using namespace slider_fast_detail;
    const uint64_t w = load_u64_bounded(first, input_end);
    const unsigned n = count_leading_digits(w);
    if (n < 1 || n > 4 || line_end - first <= static_cast<ptrdiff_t>(n)) return nullptr;
    const char after = static_cast<char>(w >> (8 * n));
    if (after != ':' && after != '|' && after != ',') return nullptr;
    *out = static_cast<float>(digits_value4(static_cast<uint32_t>(w), n));
    return first + n;
}

// Slide count. comma: the ',' that ends the point list (comma < line_end).
// When one to seven digits follow it (counted up to the line end), stores
// their value and returns the position after them and after any blanks up
// to the line end, exactly as read_int_field (comma + 1, line_end) would;
// otherwise (no digit first, or eight or more digits) returns nullptr and
// the caller runs read_int_field. The bound of 9000 and the check of what
// follows are the caller's, for every route alike.
ZEMBRA_INLINE const char* decode_slide_count(const char* comma, const char* line_end,
                                             const char* input_end, int64_t* out) {
    using namespace slider_fast_detail;
    const char* d = comma + 1;
    const ptrdiff_t available = line_end - d;
    // "d," and "dd,": the counts of nearly every slider.
    if (available >= 2 && is_digit(d[0])) {
        if (d[1] == ',') {
            *out = d[0] - '0';
            return d + 1;
        }
        if (available >= 3 && is_digit(d[1]) && d[2] == ',') {
            *out = (d[0] - '0') * 10 + (d[1] - '0');
            return d + 2;
        }
    }
    const uint64_t w = load_u64_bounded(d, input_end);
    unsigned n = count_leading_digits(w);
    // Digits at or past the line end belong to no value.
    if (static_cast<ptrdiff_t>(n) > available) n = static_cast<unsigned>(available);
    if (n < 1 || n > 7) return nullptr;
    *out = static_cast<int64_t>(digits_value8(w, n));
    return skip_blanks(d + n, line_end);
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
    constexpr uint64_t kTwoPow53 = uint64_t{1} << 53;
    constexpr double kLengthBound = 131072.0;
    const char* first = comma + 1;
    const ptrdiff_t available = line_end - first;
    if (available <= 0) return nullptr;

    // The 32 bytes after the comma. Every byte read below lies inside them
    // (at most 8 integer digits, '.', 13 fraction digits, and the 8-byte
    // words that start at or before byte 17), so they are read in place
    // when 32 bytes remain before input_end, else from a zero-padded copy.
    const __m256i v = load_block(first, input_end);
    alignas(32) char copy[32];
    const char* window = first;
    if (ZEMBRA_UNLIKELY(input_end - first < 32)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(copy), v);
        window = copy;
    }
    // Past the line end every byte counts as a non-digit; with no non-digit
    // at all the number runs past the window and is declined below.
    const uint32_t m = non_digit_mask(v) | ~low_bits32(available);

    const uint32_t ni = _tzcnt_u32(m);
    if (ni < 1 || ni > 8) return nullptr;
    uint32_t nf = 0;
    uint32_t after = ni;
    if (static_cast<ptrdiff_t>(ni) < available && window[ni] == '.') {
        nf = _tzcnt_u32(m >> (ni + 1));
        if (nf > 13 || ni + nf > 18) return nullptr;
        after = ni + 1 + nf;
    }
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

ZEMBRA_NAMESPACE_END

#endif  // ZEMBRA_FAST_PATHS
