// Vector decoder of the five leading columns of a hit-object line
// (x, y, time, type, hit sound) from one 32-byte load, and the test of the
// commonest circle ending.
#pragma once

#include "../driver/engine_config.h"

#if ZEMBRA_FAST_PATHS

#include <immintrin.h>

#include <cstdint>

#include "../driver/parse_state.h"
#include "fast_columns.h"

ZEMBRA_NAMESPACE_BEGIN

// Decodes the five leading columns of the line [q, line_end) when the line
// starts with exactly: x of 1-3 digits, ',', y of 1-3 digits, ',', time of
// 1-10 digits, ',', type of 1-3 digits, ',', hit sound of 1-2 digits,
// followed by a ',' inside the line or by the line end. No blank, sign or
// other byte may stand anywhere in these columns.
//
// Returns true and fills *out for such a line; returns false (and leaves
// *out unspecified) for every other line, which then goes to the general
// column readers.
//
// On true the values are the ones the general column readers give for the
// same text (x, y as read_float_field, time as read_double_field, type and
// hit sound as read_int_field), with one exception the caller must apply:
// a time above 2147483647 is delivered as decoded, and such a line is to be
// rejected (the general reader rejects it too) and counted in neither the
// fast nor the general line counter.
//
// q is the first byte of the line and must be below input_end whenever
// line_end > q. The 32 bytes from q are read with a load bounded by
// input_end; bytes at or after line_end never influence the result (they
// count as non-digits that are not commas). `constants` supplies the ','
// and '0' vectors.
bool decode_fast_columns_avx2(const char* q, const char* line_end, const char* input_end,
                              const ScanConstants* constants, FastColumns* out);

// True when the byte at `terminator` is ',' and exactly eight bytes follow it
// up to line_end, being digit ':' digit ':' digit ':' digit ':' (one ASCII
// digit each). A circle line ending so has the hit sample
// [terminator + 1, line_end), which is what read_object_params would give.
// Requires terminator < line_end; reads only bytes inside the line.
ZEMBRA_INLINE bool check_circle_sample_ending(const char* terminator, const char* line_end) {
    if (line_end - terminator != 9 || *terminator != ',') return false;
    // Adding 0x50 maps '0'..'9' onto 0x80..0x89 and adding 0x46 maps ':' onto
    // 0x80: as signed bytes exactly these land at or below 0x89 and 0x80.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(terminator + 1));
    const __m128i add = _mm_setr_epi8(0x50, 0x46, 0x50, 0x46, 0x50, 0x46, 0x50, 0x46, 0, 0, 0,
                                      0, 0, 0, 0, 0);
    const __m128i limit = _mm_setr_epi8(
        static_cast<char>(0x89), static_cast<char>(0x80), static_cast<char>(0x89),
        static_cast<char>(0x80), static_cast<char>(0x89), static_cast<char>(0x80),
        static_cast<char>(0x89), static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i over = _mm_cmpgt_epi8(_mm_add_epi8(bytes, add), limit);
    return (_mm_movemask_epi8(over) & 0xFF) == 0;
}

ZEMBRA_NAMESPACE_END

#endif  // ZEMBRA_FAST_PATHS
