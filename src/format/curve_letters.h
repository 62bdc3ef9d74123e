// The curve letters of a slider path, and the one that may carry a degree.
#pragma once

#include <cstdint>

#include "format_namespace.h"

ZEMBRA_FORMAT_BEGIN

// The lowest letter first: is_curve_letter measures from it.
inline constexpr char kCurveLetters[] = {'B', 'C', 'L', 'P'};

// Only this letter takes a degree, written right after it ("B3").
inline constexpr char kDegreeLetter = 'B';

consteval bool curve_letters_fit_a_word() {
    for (const char c : kCurveLetters) {
        if (c < kCurveLetters[0] || c - kCurveLetters[0] >= 32) return false;
    }
    return true;
}
static_assert(curve_letters_fit_a_word(), "the first letter is the lowest, the last within 31 of it");

consteval uint32_t curve_letter_bits() {
    uint32_t bits = 0;
    for (const char c : kCurveLetters) bits |= 1u << (c - kCurveLetters[0]);
    return bits;
}

// The letters as bits above the lowest one: one subtraction and one bit
// test.
ZEMBRA_INLINE bool is_curve_letter(char c) {
    constexpr uint32_t kBits = curve_letter_bits();
    const uint32_t i = static_cast<uint32_t>(static_cast<unsigned char>(c)) - uint32_t{kCurveLetters[0]};
    return i < 32 && ((kBits >> i) & 1u) != 0;
}

ZEMBRA_FORMAT_END
