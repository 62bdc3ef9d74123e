#include "fast_columns_avx2.h"

#if ZEMBRA_FAST_PATHS

#include "../base/byte_blocks_avx2.h"
#include "fast_shape_table.h"

ZEMBRA_NAMESPACE_BEGIN

bool decode_fast_columns_avx2(const char* q, const char* line_end, const char* input_end,
                              const ScanConstants* constants, FastColumns* out) {
    const ptrdiff_t length = line_end - q;
    if (length < fast_columns_detail::kShortestFastLine) return false;
    // q < line_end <= input_end, so the bounded load has at least one byte.
    FastBlock block;
    if (!decode_fast_block(load_block(q, input_end), length, load_fast_shape_registers(constants),
                           &block)) {
        return false;
    }
    alignas(32) uint32_t d[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), block.lanes);
    out->x = d[0];
    out->y = d[1];
    out->time = block.time;
    out->type = d[2];
    out->hit_sound = d[3] + d[4];
    out->terminator = q + block.terminator;
    return true;
}

ZEMBRA_NAMESPACE_END

#endif  // ZEMBRA_FAST_PATHS
