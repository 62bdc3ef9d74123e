// The fast decoders of the slider path reader, and the seam between the
// builds for them.
//
// Every decoder here either yields exactly what the general readers yield for
// the same text (read_float_field with bound 131072 for a coordinate,
// read_int_field for the slide count, read_double_field with bound 131072
// for the length: the same value, the same cursor) or declines, and the
// caller then runs the general reader. None of them fails a slider: a text
// the general reader would reject is always declined. In the baseline build
// every one of them declines.
//
// Common arguments: line_end is the end of the slider's line (its CR or LF,
// or the end of the input); input_end is the end of the input. Windows are
// loaded with loads bounded by input_end, so they may reach past line_end
// but never past input_end, and nothing at or past line_end influences a
// result.
//
// The vector decoders (slider_fast_path_avx2.h), by what they decline with:
//   decode_point_list(list, line_end, input_end, out, room, &cursor)    0
//   decode_path_points(pipe, line_end, input_end, out, &cursor)         0
//   decode_path_point16(pipe, line_end, input_end, out)                 nullptr
//   decode_slider_length(comma, line_end, input_end, &length)           nullptr
//   split_short_text_fields(p, line_end, input_end, &fields)            false
// The word-parallel ones, plain C++ below: decode_coordinate,
// decode_slide_count and is_digit_pair_list.
#pragma once

#include <cstdint>

#include "../base/digit_words.h"
#include "../base/engine_config.h"
#include "../base/int_scan.h"
#include "../fields/int_fields.h"
#include "slider_text_fields.h"
#include "zembra_engine.h"

#if ZEMBRA_AVX2_BUILD
#include "slider_fast_path_avx2.h"
#else

ZEMBRA_NAMESPACE_BEGIN

ZEMBRA_INLINE uint64_t decode_point_list(const char*, const char*, const char*, PathPoint*,
                                         uint64_t, const char**) {
    return 0;
}
ZEMBRA_INLINE unsigned decode_path_points(const char*, const char*, const char*, PathPoint*,
                                          const char**) {
    return 0;
}
ZEMBRA_INLINE const char* decode_path_point16(const char*, const char*, const char*,
                                              PathPoint*) {
    return nullptr;
}
ZEMBRA_INLINE const char* decode_slider_length(const char*, const char*, const char*, double*) {
    return nullptr;
}
ZEMBRA_INLINE bool split_short_text_fields(const char*, const char*, const char*, TextFields*) {
    return false;
}

ZEMBRA_NAMESPACE_END

#endif

ZEMBRA_NAMESPACE_BEGIN

// One coordinate of a control point. first: the byte after the '|' (for X)
// or the ':' (for Y), first <= line_end. When 1 to 4 digits start there and
// the byte after them is ':', '|' or ',' inside the line, stores their value
// and returns the position of that byte; otherwise returns nullptr and the
// caller reads the coordinate with read_float_field from `first`. (Which
// separator may follow which coordinate is the point reader's to judge.)
ZEMBRA_INLINE const char* decode_coordinate(const char* first, const char* line_end,
                                            const char* input_end, float* out) {
    if constexpr (!kFastDecoders) return nullptr;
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
    if constexpr (!kFastDecoders) return nullptr;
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


// The n bytes at p (n = 4k - 1, k >= 2) are k entries "d:d" separated by
// '|', one ASCII digit each. Each 4-byte word is compared after an XOR with
// its expected bytes: the separator bytes must then be 0, and a digit byte
// lies below 10 exactly when its high nibble is 0 and adding 6 does not
// carry into it. The last entry is taken as the word that ends the view,
// "|d:d", so no byte past the view is read. False declines.
ZEMBRA_INLINE bool is_digit_pair_list(const char* p, uint64_t n) {
    if constexpr (!kFastDecoders) return false;
    for (uint64_t i = 0; i + 4 < n; i += 4) {
        const uint32_t x = load_u32(p + i) ^ 0x7C303A30u;  // d ':' d '|'
        if ((x & 0xFFF0FFF0u) != 0 || ((x + 0x00060006u) & 0x00F000F0u) != 0) return false;
    }
    const uint32_t x = load_u32(p + n - 4) ^ 0x303A307Cu;  // '|' d ':' d
    return (x & 0xF0FFF0FFu) == 0 && ((x + 0x06000600u) & 0xF000F000u) == 0;
}

ZEMBRA_NAMESPACE_END
