#include "shortest_number.h"

#include <cstddef>
#include <cstdio>

#if !defined(__cpp_lib_to_chars) || defined(ZEMBRA_SHORTEST_FROM_DIGITS)
#define FMT_HEADER_ONLY
#include <fmt/format.h>
#endif

namespace zembra_tools {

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

// fmt writes the shortest digits in a layout of its own ("1e+21", "0.0001",
// "1.5e-07", "123.25"): read back the digits and where the point goes.
template <typename F>
char* from_fmt_digits(char* first, F v) {
    char text[kShortestNumberSize + 8];
    char* const end = fmt::format_to_n(text, sizeof text, "{}", v).out;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[kShortestNumberSize];
    int count = 0;
    int point = 0;
    bool seen_point = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            seen_point = true;
        } else if (count == 0 && *p == '0') {
            if (seen_point) --point;  // a leading zero after the point
        } else {
            digits[count++] = *p;
            if (!seen_point) ++point;
        }
    }
    if (p < end) {  // the exponent
        ++p;
        const bool below = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int exponent = 0;
        for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        point += below ? -exponent : exponent;
    }
    while (count > 0 && digits[count - 1] == '0') --count;
    if (count == 0) {  // zero
        char* out = first;
        if (negative) *out++ = '-';
        *out++ = '0';
        return out;
    }
    return lay_out(first, static_cast<double>(v), negative, digits, count, point);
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

}  // namespace zembra_tools
