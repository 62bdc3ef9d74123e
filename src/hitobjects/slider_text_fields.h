// The up to three text fields that end a slider line: edge sounds, edge
// sets and the hit sample.
#pragma once

#include <cstdint>

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// The compiler keeps the fields on the stack, filled with 8-byte stores;
// the pointers and the sizes are kept apart so that no view is copied out
// with one 16-byte load over two of those stores (a store-forwarding stall
// on every slider).
struct TextFields {
    const char* data[3];
    uint64_t size[3];

    ZEMBRA_INLINE StrView view(int i) const { return StrView{data[i], size[i]}; }
    ZEMBRA_INLINE void set(int i, StrView v) {
        data[i] = v.data;
        size[i] = v.size;
    }
};

inline constexpr int kEdgeSounds = 0;
inline constexpr int kEdgeSets = 1;
inline constexpr int kHitSample = 2;

ZEMBRA_NAMESPACE_END
