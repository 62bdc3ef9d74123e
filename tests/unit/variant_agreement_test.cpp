// The fast paths against the general readers on arbitrary short texts:
// digits, points, exponents, signs, blanks, the letters of inf and nan, and
// separators, in any order. Both variants must give the same position and
// the same bits (any NaN matching any NaN of the same sign).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "support/guarded_buffer.h"
#include "variant_entries.h"

namespace zembra_test {
namespace {

template <typename T>
bool same(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VariantAgreement, DecimalReadersOnArbitraryTexts) {
    std::mt19937 rng(99);
    const char alphabet[] = "0123456789000111999..eE+- \tinfaINFA(x_),\n";
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2), length(0, 24);
    GuardedBuffer buf;
    size_t mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text(length(rng), ' ');
        for (char& c : text) c = alphabet[pick(rng)];
        buf.assign(text);
        const char* b = buf.data();
        const char* e = buf.end();

        double d1 = 0, d2 = 0, f1 = 0, f2 = 0;
        float x1 = 0, x2 = 0;
        const char* s1 = scan_double_fast(b, e, &d1);
        const char* s2 = scan_double_baseline(b, e, &d2);
        const char* r1 = read_double_field_fast(b, e, &f1, 2147483647.0);
        const char* r2 = read_double_field_baseline(b, e, &f2, 2147483647.0);
        const char* q1 = read_float_field_fast(b, e, &x1, 131072.0f);
        const char* q2 = read_float_field_baseline(b, e, &x2, 131072.0f);
        const bool agree = s1 == s2 && (s1 == b || same(d1, d2)) && r1 == r2 &&
                           (r1 == b || same(f1, f2)) && q1 == q2 && (q1 == b || same(x1, x2));
        if (!agree && ++mismatches <= 10) {
            ADD_FAILURE() << "\"" << printable(text) << "\": scan_double " << (s1 - b) << "/"
                          << (s2 - b) << " " << d1 << "/" << d2 << ", read_double_field "
                          << (r1 - b) << "/" << (r2 - b) << ", read_float_field " << (q1 - b)
                          << "/" << (q2 - b) << " " << x1 << "/" << x2;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace zembra_test
