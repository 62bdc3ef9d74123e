#include "decimal_conversion.h"

#include <cmath>
#include <system_error>

#include "fast_float/fast_float.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// True when the number text at p spells an infinity, so that an infinite
// result is the value written rather than an overflow. The conversion has
// accepted the text, so at least one byte follows an optional '-'.
bool spells_infinity(const char* p) {
    if (*p == '-') ++p;
    return *p == 'i' || *p == 'I';
}

template <typename T>
const char* convert(const char* first, const char* last, T* out) {
    if (first >= last) return nullptr;
    T value{};
    const fast_float::parse_options options{fast_float::chars_format::general, '.'};
    const fast_float::from_chars_result r = fast_float::from_chars_advanced(first, last, value, options);
    if (r.ec != std::errc()) {
        // Newer library versions report range errors: an underflow (to zero)
        // is still a value, an overflow is not.
        if (r.ec != std::errc::result_out_of_range || value != T{0}) return nullptr;
    }
    // This library version reports an overflow as a successful infinity.
    if (std::isinf(value) && !spells_infinity(first)) return nullptr;
    *out = value;
    return r.ptr;
}

}  // namespace

const char* convert_decimal(const char* first, const char* last, double* out) {
    return convert(first, last, out);
}

const char* convert_decimal(const char* first, const char* last, float* out) {
    return convert(first, last, out);
}

ZEMBRA_NAMESPACE_END
