// Text that may not be valid UTF-8, read the standard way: every maximal
// subpart of an ill-formed sequence (the longest start of a well-formed
// sequence that the bytes hold, or one byte when none starts there) stands
// for one U+FFFD, as the WHATWG decoder, .NET and Rust's lossy conversion
// read it. The JSON writer and the tools' human-readable output both read
// text through here, so they agree on every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembra_json {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

struct Utf8Unit {
    uint32_t size;        // bytes read: 1 to 4
    uint32_t code_point;  // kReplacementCharacter for an ill-formed subpart
    bool valid;
};

// The character at s[0] of the n >= 1 bytes at s. The second byte's range
// depends on the first (no overlong forms, no surrogates, nothing past
// U+10FFFF): the table of well-formed sequences of the Unicode standard.
inline Utf8Unit read_utf8(const unsigned char* s, size_t n) {
    const uint32_t b0 = s[0];
    if (b0 < 0x80) return {1, b0, true};
    uint32_t continuations;
    uint32_t code_point;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        continuations = 1;
        code_point = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        continuations = 2;
        code_point = b0 & 0x0Fu;
        if (b0 == 0xE0) low = 0xA0;   // below: overlong
        if (b0 == 0xED) high = 0x9F;  // above: surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        continuations = 3;
        code_point = b0 & 0x07u;
        if (b0 == 0xF0) low = 0x90;   // below: overlong
        if (b0 == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
        return {1, kReplacementCharacter, false};  // a continuation byte, C0, C1 or F5..FF
    }
    for (uint32_t i = 1; i <= continuations; ++i) {
        if (i >= n || s[i] < low || s[i] > high) return {i, kReplacementCharacter, false};
        code_point = (code_point << 6) | (s[i] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {continuations + 1, code_point, true};
}

inline bool is_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Unit unit = read_utf8(s + i, text.size() - i);
        if (!unit.valid) return false;
        i += unit.size;
    }
    return true;
}

}  // namespace zembra_json
