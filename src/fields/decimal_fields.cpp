#include "decimal_fields.h"

#include <cmath>

#include "decimal_conversion.h"
#include "../base/digit_words.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr unsigned kMaxFastDigits = 18;

// Accumulates the digit run at p into m, adding to `digits`. Returns the end
// of the run, or nullptr once more than kMaxFastDigits digits have been seen
// (the caller then leaves the fast path; the mantissa cannot wrap before).
ZEMBRA_INLINE const char* accumulate_digits(const char* p, const char* end, uint64_t& m,
                                            unsigned& digits) {
    // Eight bytes at a time while eight remain before end.
    while (end - p >= 8) {
        const uint64_t w = load_u64(p);
        const unsigned n = count_leading_digits(w);
        if (n == 0) return p;
        digits += n;
        if (digits > kMaxFastDigits) return nullptr;
        m = m * kPow10U64[n] + digits_value8(w, n);
        p += n;
        if (n < 8) return p;
    }
    for (; p < end && is_digit(*p); ++p) {
        if (++digits > kMaxFastDigits) return nullptr;
        m = m * 10 + static_cast<uint64_t>(*p - '0');
    }
    return p;
}

// A plain decimal "[sign]digits[.digits]" of at most 18 digits, not
// followed by an exponent: its digits as one integer and where the number
// ends. Returns nullptr when the text is no such decimal.
struct PlainDecimal {
    uint64_t mantissa;
    unsigned fraction_digits;
    bool negative;
};

ZEMBRA_INLINE const char* scan_plain_mantissa(const char* begin, const char* end,
                                              PlainDecimal* d) {
    const char* p = begin;
    d->negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        d->negative = *p == '-';
        ++p;
    }
    uint64_t m = 0;
    unsigned digits = 0;
    p = accumulate_digits(p, end, m, digits);
    if (p == nullptr) return nullptr;
    unsigned fraction_digits = 0;
    if (p < end && *p == '.') {
        const unsigned before = digits;
        p = accumulate_digits(p + 1, end, m, digits);
        if (p == nullptr) return nullptr;
        fraction_digits = digits - before;
    }
    if (digits == 0) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
    d->mantissa = m;
    d->fraction_digits = fraction_digits;
    return p;
}

// The exact fast path of scan_double: a mantissa of at most 2^53. m and
// 10^k are then exact doubles and the one division rounds once, so the
// result equals the general conversion's. Returns nullptr to decline.
ZEMBRA_INLINE const char* scan_plain_decimal(const char* begin, const char* end, double* out) {
    if constexpr (!kFastDecoders) return nullptr;
    PlainDecimal d;
    const char* p = scan_plain_mantissa(begin, end, &d);
    if (p == nullptr || d.mantissa > kTwoPow53) return nullptr;
    double value = static_cast<double>(d.mantissa);
    if (d.fraction_digits > 0) value /= kPow10Double[d.fraction_digits];
    *out = d.negative ? -value : value;
    return p;
}

// 10^0..10^10, each exact in a float (5^10 < 2^24).
constexpr float kPow10Float[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint64_t kTwoPow24 = uint64_t{1} << 24;

// The exact fast path of read_float_field (after its '+' rule, so no '+'
// is left to take). A whole number converts to float with one rounding; a
// fraction is taken when its mantissa is at most 2^24 and it has at most
// ten fraction digits, so that m and 10^k are exact floats and the one
// division rounds once. Either way the result equals the general
// conversion's. Returns nullptr to decline.
ZEMBRA_INLINE const char* scan_plain_float(const char* begin, const char* end, float* out) {
    if constexpr (!kFastDecoders) return nullptr;
    PlainDecimal d;
    const char* p = scan_plain_mantissa(begin, end, &d);
    if (p == nullptr) return nullptr;
    float value;
    if (d.fraction_digits == 0) {
        value = static_cast<float>(d.mantissa);
    } else {
        if (d.mantissa > kTwoPow24 || d.fraction_digits > 10) return nullptr;
        value = static_cast<float>(d.mantissa) / kPow10Float[d.fraction_digits];
    }
    *out = d.negative ? -value : value;
    return p;
}

// Applies the common '+' rule: one '+' is consumed, but not before a second
// sign. Returns nullptr on a doubled sign.
ZEMBRA_INLINE const char* take_plus(const char* p, const char* end) {
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) return nullptr;
    }
    return p;
}

}  // namespace

const char* scan_double_general(const char* begin, const char* end, double* out) {
    const char* p = begin;
    while (p < end && is_trailing_blank(*p)) ++p;
    p = take_plus(p, end);
    if (p == nullptr) return begin;
    const char* after = convert_decimal(p, end, out);
    return after != nullptr ? after : begin;
}

const char* scan_double(const char* begin, const char* end, double* out) {
    if (const char* after = scan_plain_decimal(begin, end, out)) return after;
    return scan_double_general(begin, end, out);
}

const char* read_double_field(const char* begin, const char* end, double* out, double bound) {
    const char* p = skip_blanks(begin, end);
    double value;
    const char* after = scan_double(p, end, &value);
    if (after == p || !(std::fabs(value) <= bound)) return begin;
    *out = value;
    return skip_blanks(after, end);
}

const char* read_float_field(const char* begin, const char* end, float* out, float bound) {
    const char* p = skip_blanks(begin, end);
    const char* number = take_plus(p, end);
    if (number == nullptr) return begin;
    float value;
    const char* after = scan_plain_float(number, end, &value);
    if (after == nullptr) {
        after = convert_decimal(number, end, &value);
        if (after == nullptr) return begin;
    }
    if (!(std::fabs(value) <= bound)) return begin;
    *out = value;
    return skip_blanks(after, end);
}

ZEMBRA_NAMESPACE_END
