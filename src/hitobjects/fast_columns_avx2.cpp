/*
 * Runs the block decoder on a line given by plain pointers and spreads its lanes into scalar
 * columns.
 */
#include "fast_columns_avx2.h"

#include "../base/byte_blocks_avx2.h"

ZEMBRA_NAMESPACE_BEGIN

bool decode_fast_columns_avx2(const char* q, const char* line_end, const char* input_end,
                              FastColumnValues* out) {
    if (q >= line_end) return false;
    // q < line_end <= input_end, so the bounded load has at least one byte.
    FastColumns columns;
    if (!decode_fast_block(load_block(q, input_end), q, line_end - q, &columns)) return false;
    // The aligned store below needs a 32-byte boundary.
    alignas(32) uint32_t d[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), columns.lanes);
    out->x = d[0];
    out->y = d[1];
    out->time = columns.time;
    out->type = d[2];
    // When the units digit lands in d[4], 12 arrives as 10 + 2.
    out->hit_sound = d[3] + d[4];
    out->terminator = columns.terminator;
    return true;
}

ZEMBRA_NAMESPACE_END
