// The shortest text of a number laid out from fmt's digits (the WebAssembly
// build's JSON numbers) against std::to_chars (every other build's): the
// same bytes, so zembra-dump's JSON is one text in every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "shortest_number.h"

namespace {

template <typename F>
std::string from_to_chars(F v) {
    char buf[zembra_json::kShortestNumberSize];
    return std::string(buf, zembra_json::write_shortest(buf, v));
}

template <typename F>
std::string from_digits(F v) {
    char buf[zembra_json::kShortestNumberSize];
    return std::string(buf, zembra_json::write_shortest_from_digits(buf, v));
}

TEST(ShortestNumber, NotableValuesMatchToChars) {
    // Each row is a layout rule: fixed or scientific by length (fixed on a
    // tie), leading zeros after the point, whole numbers written exactly
    // where their shortest digits end before the point, exponents of one,
    // two and three digits, signs, zero, the extremes.
    const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.1, 0.3, 100.0, 1e10, 1e15, 1e16, 1e21, 1e22, 123456789012.0,
                              1e-5, 1e-7, 0.0001, 123.25, 4398046511104.0, 295147905179352825856.0,
                              5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(), 9007199254740993.0};
    for (double v : doubles) EXPECT_EQ(from_digits(v), from_to_chars(v)) << v;
    const float floats[] = {0.0f, -0.0f, 0.7f, 0.1f, 256.0f, 1e10f, 190944592.0f, 16777216.0f, 8388607.5f,
                            1e-45f, 1.17549435e-38f, std::numeric_limits<float>::max(), 3.4e-5f};
    for (float v : floats) EXPECT_EQ(from_digits(v), from_to_chars(v)) << v;
}

TEST(ShortestNumber, RandomBitPatternsMatchToChars) {
    std::mt19937_64 rng(20240611);
    int checked = 0;
    for (int i = 0; i < 400000; ++i) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        const uint32_t bits32 = static_cast<uint32_t>(bits >> 16);
        float f;
        std::memcpy(&f, &bits32, sizeof f);
        // Values of the kind maps hold: times, positions, rates.
        const double scaled = static_cast<double>(bits % 100000000) / static_cast<double>(1 + (bits >> 40) % 1000);
        const float position = static_cast<float>(bits % 2000000) / 100.0f;
        for (double v : {d, scaled, std::ldexp(1.0, static_cast<int>(bits % 2100) - 1075)}) {
            if (!std::isfinite(v)) continue;
            ASSERT_EQ(from_digits(v), from_to_chars(v)) << v;
            ++checked;
        }
        for (float v : {f, position}) {
            if (!std::isfinite(v)) continue;
            ASSERT_EQ(from_digits(v), from_to_chars(v)) << v;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1900000);
}

}  // namespace
