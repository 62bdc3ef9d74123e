// The line walk of object_lines.h with 32-byte loads. Compiled into the
// AVX2 core alone.
#pragma once

#include <immintrin.h>

#include "../base/bit_masks.h"
#include "../base/byte_blocks_avx2.h"
#include "../base/engine_config.h"
#include "../base/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

struct ObjectLine {
    const char* begin;
    const char* end;   // its LF or CR, or the input end
    const char* next;  // the first byte of the next line, or the input end
    __m256i head;      // the 32 bytes from begin; zeros past the input end
};

// One 32-byte load at the line start serves the line-end search and the
// fast shape test. A short final block is copied out, so nothing at or past
// input_end is loaded; its zero padding holds no line end. Only a line
// longer than 32 bytes searches on for its end. Requires q < input_end.
ZEMBRA_INLINE ObjectLine scan_object_line(const char* q, const char* input_end) {
    ObjectLine line;
    line.begin = q;
    line.head = ZEMBRA_LIKELY(input_end - q >= 32)
                    ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))
                    : load_block(q, input_end);
    const uint32_t ends = line_end_mask(line.head);
    if (ZEMBRA_LIKELY(ends != 0)) {
        line.end = q + _tzcnt_u32(ends);
    } else if (ZEMBRA_LIKELY(input_end - q >= 96)) {
        // A longer line (a slider, mostly) looks at its next 64 bytes in one
        // step: whether such a line ends within 64 or within 96 bytes is
        // even odds, and a search loop that stopped after one block or two
        // was mispredicted on every other slider.
        const uint64_t more = join_masks(
            line_end_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32))),
            line_end_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 64))));
        line.end = more != 0 ? q + 32 + _tzcnt_u64(more) : find_line_end(q + 96, input_end);
    } else {
        line.end = input_end - q > 32 ? find_line_end(q + 32, input_end) : input_end;
    }
    line.next = next_line(line.end, input_end);
    return line;
}

ZEMBRA_NAMESPACE_END
