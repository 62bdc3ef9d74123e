#include "shortest_number.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#if !defined(__cpp_lib_to_chars) || defined(ZEMBRA_SHORTEST_FROM_DIGITS)
// Header-only, for Dragonbox alone: none of fmt's formatting is linked.
#define FMT_HEADER_ONLY
#include <fmt/format.h>
#endif

namespace zembra_json {

#if !defined(__cpp_lib_to_chars) || defined(ZEMBRA_SHORTEST_FROM_DIGITS)

namespace {

char* write_digits(char* out, const char* digits, int count) {
    for (int i = 0; i < count; ++i) *out++ = digits[i];
    return out;
}

int decimal_length(int n) {
    int length = 1;
    while (n >= 10) {
        n /= 10;
        ++length;
    }
    return length;
}

// Lays out `v`, whose shortest digits are 0.DIGITS x 10^point (DIGITS
// without leading or trailing zeros), as std::to_chars does.
char* lay_out(char* out, double v, bool negative, const char* digits, int count, int point) {
    const int exponent = point - 1;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientific = count + (count > 1 ? 1 : 0) + 2 + (magnitude < 10 ? 2 : decimal_length(magnitude));
    const int fixed = point >= count ? point : point > 0 ? count + 1 : 2 - point + count;
    if (fixed <= scientific && point > count) {
        // Whole digits past the shortest ones: of the texts of this length,
        // to_chars takes the one closest to the value, which is the value
        // itself (it is a whole number, or a shorter text would not read
        // back to it).
        return out + std::snprintf(out, kShortestNumberSize, "%.0f", v);
    }
    if (negative) *out++ = '-';
    if (fixed <= scientific) {
        if (point == count) {
            out = write_digits(out, digits, count);
        } else if (point > 0) {
            out = write_digits(out, digits, point);
            *out++ = '.';
            out = write_digits(out, digits + point, count - point);
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int i = point; i < 0; ++i) *out++ = '0';
            out = write_digits(out, digits, count);
        }
        return out;
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        out = write_digits(out, digits + 1, count - 1);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (magnitude < 10) *out++ = '0';
    char reversed[8];
    int n = 0;
    for (int m = magnitude; n == 0 || m != 0; m /= 10) reversed[n++] = static_cast<char>('0' + m % 10);
    while (n > 0) *out++ = reversed[--n];
    return out;
}

// fmt's Dragonbox gives the shortest digits that read back to |v| (the
// closest of them, ties to even, as to_chars chooses) as a whole number and
// a power of ten.
template <typename F>
char* from_fmt_digits(char* first, F v) {
    const bool negative = std::signbit(v);
    auto decimal = fmt::detail::dragonbox::to_decimal(v);
    if (decimal.significand == 0) {
        char* out = first;
        if (negative) *out++ = '-';
        *out++ = '0';
        return out;
    }
    while (decimal.significand % 10 == 0) {
        decimal.significand /= 10;
        ++decimal.exponent;
    }
    char reversed[kShortestNumberSize];
    int count = 0;
    for (auto n = decimal.significand; n != 0; n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
    char digits[kShortestNumberSize];
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return lay_out(first, static_cast<double>(v), negative, digits, count, count + decimal.exponent);
}

}  // namespace

char* write_shortest_from_digits(char* first, double v) { return from_fmt_digits(first, v); }
char* write_shortest_from_digits(char* first, float v) { return from_fmt_digits(first, v); }

#endif

#if defined(__cpp_lib_to_chars)
char* write_shortest(char* first, double v) { return std::to_chars(first, first + kShortestNumberSize, v).ptr; }
char* write_shortest(char* first, float v) { return std::to_chars(first, first + kShortestNumberSize, v).ptr; }
#else
char* write_shortest(char* first, double v) { return write_shortest_from_digits(first, v); }
char* write_shortest(char* first, float v) { return write_shortest_from_digits(first, v); }
#endif

}  // namespace zembra_json
