// Shared pieces of the fast-path equivalence tests: the round count, a
// seeded generator with a few text helpers, and lines placed at the very
// end of readable memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "support/guarded_buffer.h"

namespace zembra_test {

// Rounds of a generated family: the test's default, or more when
// ZEMBRA_EQUIVALENCE_ITERATIONS asks for a longer run.
inline uint64_t equivalence_rounds(uint64_t default_rounds) {
    const char* s = std::getenv("ZEMBRA_EQUIVALENCE_ITERATIONS");
    if (s == nullptr || *s == '\0') return default_rounds;
    const uint64_t wanted = std::strtoull(s, nullptr, 10);
    return wanted > default_rounds ? wanted : default_rounds;
}

class TextRandom {
public:
    explicit TextRandom(uint64_t seed) : engine_(seed) {}

    uint64_t below(uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(engine_); }
    bool chance(unsigned percent) { return below(100) < percent; }
    char digit() { return static_cast<char>('0' + below(10)); }
    char pick(std::string_view from) { return from[below(from.size())]; }

    std::string digits(uint64_t n) {
        std::string s;
        for (uint64_t i = 0; i < n; ++i) s += digit();
        return s;
    }
    std::string bytes(uint64_t n, std::string_view from) {
        std::string s;
        for (uint64_t i = 0; i < n; ++i) s += pick(from);
        return s;
    }

private:
    std::mt19937_64 engine_;
};

// What may follow a line inside the input: nothing (the line ends the
// input), a real line break followed by more text, or (to prove that the
// decoders look at nothing past the line end they are given) digits and
// separators directly after it.
inline std::string random_tail(TextRandom& r) {
    switch (r.below(4)) {
        case 0: return "";
        case 1: return std::string("\n") += r.bytes(r.below(40), "0123456789,:|.");
        case 2: return std::string("\r\n") += r.bytes(r.below(8), "0123456789");
        default: return r.bytes(1 + r.below(40), "0123456789,:|.eE");
    }
}

// A line followed by a tail, ending at a PROT_NONE page.
struct PlacedLine {
    PlacedLine(std::string_view line, std::string_view tail) : length(line.size()) {
        buffer.assign(std::string(line) + std::string(tail));
    }
    const char* begin() const { return buffer.data(); }
    const char* line_end() const { return buffer.data() + length; }
    const char* input_end() const { return buffer.end(); }

    GuardedBuffer buffer;
    size_t length;
};

}  // namespace zembra_test
