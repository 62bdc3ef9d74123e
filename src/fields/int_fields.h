// Integer field readers: parse_int_field judges a whole key-value value,
// read_int_field reads one field of a record line and leaves a cursor.
// Both accept the symmetric range -2147483647..2147483647.
#pragma once

#include <cstdint>

#include "../format/int_scan.h"
#include "../base/line_scan.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

inline constexpr int64_t kFieldIntMax = 2147483647;

ZEMBRA_INLINE const char* skip_blanks(const char* p, const char* end) {
    while (p < end && is_line_blank(*p)) ++p;
    return p;
}

ZEMBRA_INLINE bool in_field_range(int64_t v) { return v >= -kFieldIntMax && v <= kFieldIntMax; }

struct OptionalInt32 {
    int32_t value;
    bool present;
};

// Present only when the whole view is one in-range integer with nothing but
// blanks around it.
OptionalInt32 parse_int_field(StrView view);

// On success stores the value and returns the position after the number and
// its trailing blanks; on failure returns begin (before any blanks).
ZEMBRA_INLINE const char* read_int_field(const char* begin, const char* end, int64_t* out) {
    const char* p = skip_blanks(begin, end);
    int64_t v;
    const char* after = scan_int64(p, end, &v);
    if (after == p || !in_field_range(v)) return begin;
    *out = v;
    return skip_blanks(after, end);
}

ZEMBRA_NAMESPACE_END
