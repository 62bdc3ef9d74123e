#include "fast_shape.h"

#include "../base/int_scan.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// Reads a run of 1 to max_digits digits at *p (before line_end) into *value
// and moves *p past it. A longer or empty run is not the fast shape.
ZEMBRA_INLINE bool take_digits(const char** p, const char* line_end, int max_digits,
                               uint64_t* value) {
    const char* s = *p;
    uint64_t v = 0;
    int n = 0;
    while (s < line_end && is_digit(*s)) {
        if (++n > max_digits) return false;
        v = v * 10 + static_cast<uint64_t>(*s - '0');
        ++s;
    }
    if (n == 0) return false;
    *value = v;
    *p = s;
    return true;
}

// A digit run followed by the comma that separates it from the next column.
ZEMBRA_INLINE bool take_column(const char** p, const char* line_end, int max_digits,
                               uint64_t* value) {
    if (!take_digits(p, line_end, max_digits, value)) return false;
    if (*p >= line_end || **p != ',') return false;
    ++*p;
    return true;
}

}  // namespace

bool decode_fast_columns_by_definition(const char* q, const char* line_end, FastColumnValues* out) {
    const char* p = q;
    uint64_t x, y, time, type, hit_sound;
    if (!take_column(&p, line_end, 3, &x)) return false;
    if (!take_column(&p, line_end, 3, &y)) return false;
    if (!take_column(&p, line_end, 10, &time)) return false;
    if (!take_column(&p, line_end, 3, &type)) return false;
    if (!take_digits(&p, line_end, 2, &hit_sound)) return false;
    if (p < line_end && *p != ',') return false;
    out->x = static_cast<uint32_t>(x);
    out->y = static_cast<uint32_t>(y);
    out->time = time;
    out->type = static_cast<uint32_t>(type);
    out->hit_sound = static_cast<uint32_t>(hit_sound);
    out->terminator = p;
    return true;
}

ZEMBRA_NAMESPACE_END
