// scan_int64: the signed prefix scanner under every integer reader.
#include <gtest/gtest.h>

#include <string_view>

#include "format/int_scan.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

// Each row gives a text, the value scan_int64 must store and the number of bytes it must step
// over. The scanner returns only a pointer, so failure shows as a pointer still at the start, and
// the test also checks that the output variable was left alone. A magnitude too large for int64_t
// is no failure: the value sticks at the nearer limit and the remaining digits are still consumed.
struct ScanCase {
    std::string_view text;
    bool ok;
    int64_t value;
    // Sign and digits together, including digits after saturation: thirty nines give 30, and 31
    // with a minus sign. A lone sign gives 0.
    size_t consumed;
    const char* why;
};

TEST(ScanInt64, Table) {
    // The limit depends on the sign: 9223372036854775808 saturates to INT64_MAX, but with a minus
    // sign it is exactly INT64_MIN. 18446744073709551616 is 2 to the 64th, which would wrap to 0
    // in unsigned 64-bit arithmetic.
    const ScanCase cases[] = {
        {"", false, 0, 0, "empty range fails"},
        {"+", false, 0, 0, "lone plus"},
        {"-", false, 0, 0, "lone minus"},
        {"+5", true, 5, 2, "one plus sign"},
        {"++5", false, 0, 0, "second sign"},
        {"+-5", false, 0, 0, "mixed signs"},
        {"- 5", false, 0, 0, "blank after sign"},
        {" 5", false, 0, 0, "no blank skipping"},
        {"007", true, 7, 3, "leading zeros"},
        {"12ab", true, 12, 2, "stops at first non-digit"},
        {"-0", true, 0, 2, "minus zero is zero"},
        {"9223372036854775807", true, INT64_MAX, 19, "largest"},
        {"9223372036854775808", true, INT64_MAX, 19, "one past saturates"},
        {"18446744073709551615", true, INT64_MAX, 20, "uint64 max saturates"},
        {"18446744073709551616", true, INT64_MAX, 20, "past uint64 saturates"},
        {"999999999999999999999999999999", true, INT64_MAX, 30, "thirty nines"},
        {"-9223372036854775808", true, INT64_MIN, 20, "smallest"},
        {"-9223372036854775809", true, INT64_MIN, 20, "below smallest"},
        {"-999999999999999999999999999999x", true, INT64_MIN, 31, "negative thirty nines"},
        {"-9223372036854775807", true, -INT64_MAX, 20, "negated without saturating"},
        {"-18446744073709551616", true, INT64_MIN, 21, "negative past uint64 saturates"},
        {"0000000000000000000000000000042", true, 42, 31, "zeros are no magnitude: no saturation"},
        {"1844674407370955161", true, 1844674407370955161, 19, "the guard value itself"},
        {"5\n7", true, 5, 1, "stops at a line end"},
        {"\xb5", false, 0, 0, "a high byte is no digit"},
    };
    for (const ScanCase& c : cases) {
        zembra_test::GuardedBuffer buf(c.text);
        // No row expects 12345, so a failing row that finds it changed has caught a stray write.
        int64_t v = 12345;
        const char* after = scan_int64(buf.data(), buf.end(), &v);
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.consumed) << c.why;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.why;
        } else {
            EXPECT_EQ(v, 12345) << c.why << ": failure writes nothing";
        }
    }
}

}  // namespace
}  // namespace zembra
