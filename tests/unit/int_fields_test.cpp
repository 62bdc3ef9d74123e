// parse_int_field and read_int_field: the symmetric 32-bit field range, the
// six blanks around the number, and where read_int_field leaves its cursor.
#include <gtest/gtest.h>

#include <string_view>

#include "fields/int_fields.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

using zembra_test::GuardedBuffer;

// Feeds texts to the two 32-bit field readers from guarded buffers, so a read past the last byte
// faults. parse_int_field must account for the whole field and answers with a present flag and a
// value, while read_int_field takes a number off the front, stores it through a pointer and
// returns where it stopped. The same tail therefore fails one and only ends the other: "1.0" is
// refused here, "1.5" gives 1 below. Both refuse -2147483648 although an int32_t could hold it.
TEST(ParseIntField, Table) {
    struct Case {
        // A view carries its own length, which lets a row hold a zero byte: the text of length 3
        // is '4', '2' and NUL.
        std::string_view text;
        bool present;
        int32_t value;
        const char* why;
    } cases[] = {
        {" 42 ", true, 42, "blanks around"},
        {"\t-3\r", true, -3, "tab and CR are blanks"},
        {"\v\f7\n", true, 7, "vertical tab, form feed and LF too"},
        {"+7", true, 7, "one plus sign"},
        {"-0", true, 0, "minus zero"},
        {"000000000000000000000042", true, 42, "long run of leading zeros"},
        {"2147483647", true, 2147483647, "upper bound"},
        {"-2147483647", true, -2147483647, "lower bound"},
        {"2147483648", false, 0, "one above the range"},
        {"-2147483648", false, 0, "the range is symmetric"},
        {"99999999999999999999", false, 0, "saturated scan is out of range"},
        {"-99999999999999999999", false, 0, "saturated negative"},
        {"42 x", false, 0, "text after the blanks"},
        {"4 2", false, 0, "two numbers"},
        {"1.0", false, 0, "no fraction"},
        {"1e3", false, 0, "no exponent"},
        {"0x10", false, 0, "no hexadecimal"},
        {"- 3", false, 0, "blank after the sign"},
        {"++3", false, 0, "two signs"},
        {std::string_view("42\0x", 3), false, 0, "a zero byte is no blank"},
        {"", false, 0, "empty"},
        {"   ", false, 0, "blanks only"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        const OptionalInt32 r = parse_int_field(StrView{buf.data(), buf.size()});
        EXPECT_EQ(r.present, c.present) << c.why;
        // A wrong flag has already been reported above; the value is compared only where both
        // sides have one.
        if (c.present && r.present) {
            EXPECT_EQ(r.value, c.value) << c.why;
        }
    }
}

TEST(ReadIntField, Table) {
    struct Case {
        std::string_view text;
        bool ok;
        // As wide as the reader's output argument, not as the accepted range.
        int64_t value;
        size_t end;  // returned position; 0 (begin) on failure
        const char* why;
    } cases[] = {
        {"  17 ,x", true, 17, 5, "stops at the comma after the blanks"},
        {"17", true, 17, 2, "number to the end"},
        {"\t\n-3\r\n", true, -3, 6, "every blank skipped both sides"},
        {"5x", true, 5, 1, "what follows is the caller's concern"},
        {"1.5", true, 1, 1, "stops at the point"},
        {"+2147483647,", true, 2147483647, 11, "upper bound with plus"},
        {"-2147483647", true, -2147483647, 11, "lower bound"},
        {"-2147483648", false, 0, 0, "symmetric range"},
        {"3000000000", false, 0, 0, "too large"},
        {"  x", false, 0, 0, "failure returns begin, not after the blanks"},
        {"  ", false, 0, 0, "blanks only"},
        {"", false, 0, 0, "empty"},
        {"+-1", false, 0, 0, "two signs"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        int64_t v = 0;
        const char* after = read_int_field(buf.data(), buf.end(), &v);
        // Checked on failure too: "  x" must give 0, not 2, so the skipped blanks are handed back.
        // For "  17 ,x" the 5 is two blanks, two digits and one blank.
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.end) << c.why;
        // A failed read is judged by its cursor alone; this table does not pin what happens to v.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.why;
        }
    }
}

}  // namespace
}  // namespace zembra
