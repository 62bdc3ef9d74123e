// The byte searches of line_search.h, one byte at a time: the definitions
// the vector searches must equal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

ZEMBRA_INLINE const char* find_line_end(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

ZEMBRA_INLINE const char* find_byte(const char* begin, const char* end, char b) {
    const char* p = begin;
    while (p < end && *p != b) ++p;
    return p;
}

// The input end goes unused because a byte loop never reads past line_end; the parameter keeps the
// signature equal to that of the vector versions.
ZEMBRA_INLINE const char* find_byte_in_line(const char* begin, const char* line_end,
                                            const char* /*input_end*/, char b) {
    return find_byte(begin, line_end, b);
}

ZEMBRA_INLINE uint64_t byte_mask64(const char* line_begin, const char* line_end,
                                   const char* /*input_end*/, char b) {
    const ptrdiff_t length = line_end - line_begin;
    // A negative length makes n negative, so the loop is skipped and the mask stays 0.
    const ptrdiff_t n = length < 64 ? length : 64;
    uint64_t mask = 0;
    for (ptrdiff_t i = 0; i < n; ++i) {
        // The one is 64 bits wide because i can reach 63. For the line "a,b,c" and ',' bits 1 and
        // 3 are set, giving 10.
        if (line_begin[i] == b) mask |= uint64_t{1} << i;
    }
    return mask;
}

ZEMBRA_NAMESPACE_END
