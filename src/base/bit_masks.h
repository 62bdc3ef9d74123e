// Bit masks over the bytes of a block: bit i stands for byte i. Plain
// integer code, shared by the vector searches and the word-parallel readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// Mask with the low n bits set, for 0 <= n <= 32.
ZEMBRA_INLINE uint32_t low_bits32(ptrdiff_t n) {
    return n >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << n) - 1u;
}

// Mask with the low n bits set, for 0 <= n <= 64.
ZEMBRA_INLINE uint64_t low_bits64(ptrdiff_t n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1u;
}

// The masks of two consecutive 32-byte blocks as one mask of 64 bytes.
ZEMBRA_INLINE uint64_t join_masks(uint32_t low, uint32_t high) {
    return uint64_t{low} | (uint64_t{high} << 32);
}

ZEMBRA_NAMESPACE_END
