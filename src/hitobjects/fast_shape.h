// The fast shape of a hit-object line's five common columns and its plain
// byte-by-byte definition.
//
// The fast shape: from the very first byte of the line, x of 1 to 3 digits,
// ',', y of 1 to 3, ',', time of 1 to 10, ',', type of 1 to 3, ',', hit sound
// of 1 or 2, then a ',' or the line end; plain ASCII digits only, no blanks
// or signs. Lines of this shape are the ones counted in FastObjectLines, so
// the shape itself is part of the engine's observable behaviour, not just an
// optimisation: any decoder behind this interface must accept exactly it.
#pragma once

#include <cstdint>

#include "../base/engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// The five values of a fast-shape line.
struct FastColumnValues {
    uint32_t x, y;
    uint64_t time;  // 0..9999999999: may exceed the accepted range, the caller rejects that
    uint32_t type, hit_sound;
    const char* terminator;  // the ',' or line end after the hit sound
};

// True when the line [q, line_end) starts with the fast shape; then *out
// holds the five values and the terminator. False (nothing promised about
// *out) for every other line. Reads no byte at or past line_end. Every
// decoder of the shape must equal this one.
bool decode_fast_columns_by_definition(const char* q, const char* line_end, FastColumnValues* out);

ZEMBRA_NAMESPACE_END
