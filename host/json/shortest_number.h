// The shortest text of a float or a double that reads back to the same
// value, laid out as std::to_chars lays it out: fixed or scientific,
// whichever is shorter (fixed on a tie), with the same digits.
//
// Standard libraries whose <charconv> has floating-point to_chars give the
// text directly. The WebAssembly build's library has none: there the digits
// come from fmt's shortest form and are laid out here the same way, so the
// JSON is byte for byte the same in every build.
#pragma once

#include <charconv>

namespace zembra_json {

// Room enough for any float or double: sign, 17 digits, point, exponent.
inline constexpr int kShortestNumberSize = 32;

// Writes the text of a finite `v` at `first` and returns its end.
char* write_shortest(char* first, double v);
char* write_shortest(char* first, float v);

#if !defined(__cpp_lib_to_chars) || defined(ZEMBRA_SHORTEST_FROM_DIGITS)
// The same through fmt's digits, in any build that has fmt (for the test
// that holds it to std::to_chars).
char* write_shortest_from_digits(char* first, double v);
char* write_shortest_from_digits(char* first, float v);
#endif

}  // namespace zembra_json
