// scan_int64: how the file writes an integer (an optional sign and a run of
// digits), the scanner under every integer reader and the format version.
#pragma once

#include <cstdint>

#include "format_namespace.h"

ZEMBRA_FORMAT_BEGIN

ZEMBRA_INLINE bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9u; }

// Reads an optional sign and a run of digits at begin (no blanks skipped).
// On success stores the value, saturated to the int64 range, and returns the
// position after the last digit; on failure returns begin and stores nothing.
ZEMBRA_INLINE const char* scan_int64(const char* begin, const char* end, int64_t* out) {
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || !is_digit(*p)) return begin;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; p < end && is_digit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // 1844674407370955161 * 10 + 5 == UINT64_MAX: compare before the
        // multiply so that the step can never wrap.
        if (magnitude > 1844674407370955161u || (magnitude == 1844674407370955161u && digit > 5)) {
            saturated = true;
            while (p < end && is_digit(*p)) ++p;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMaxPositive = 9223372036854775807u;
    if (negative) {
        *out = (saturated || magnitude > kMaxPositive) ? INT64_MIN
                                                       : -static_cast<int64_t>(magnitude);
    } else {
        *out = (saturated || magnitude > kMaxPositive) ? INT64_MAX
                                                       : static_cast<int64_t>(magnitude);
    }
    return p;
}

ZEMBRA_FORMAT_END
