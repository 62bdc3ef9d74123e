// The vector decoder of the five leading hit-object columns against the
// engine's shape definition and general column readers, and the
// hit-sample ending test against its byte-wise definition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "fast_path_test_support.h"
#include "hitobjects/fast_columns.h"
#include "hitobjects/fast_shape_table.h"
#include "hitobjects/object_columns.h"
#include "variant_entries.h"

namespace zembra {
namespace {

using zembra_test::PlacedLine;
using zembra_test::TextRandom;

// Holds the vector decoder of the five leading columns against two slower references: a plain
// definition of the accepted shape, and the general column readers for the values. Fixed edge
// cases, all width combinations and randomly damaged lines go through one comparison helper, which
// places the line in front of a chosen tail so that reading past the line end can change the
// result. The check for the hit-sample ending is compared with a byte-by-byte reference in the
// same manner.
bool digit(char c) { return c >= '0' && c <= '9'; }

// Runs the decoder on `line` followed by `tail` and holds it against the
// engine's definitions: the shape by decode_fast_columns_by_definition, the values
// by the baseline build's general column readers. Returns whether it decoded.
bool expect_same_as_general(std::string_view line, std::string_view tail) {
    // The tail lies between the line end and the input end. The decoder is told both limits, the
    // two references only the line end.
    PlacedLine placed(line, tail);
    const std::string where = "line '" + std::string(line) + "' tail '" + std::string(tail) + "'";
    FastColumnValues fast{};
    const bool decoded = decode_fast_columns_avx2(placed.begin(), placed.line_end(),
                                                  placed.input_end(), &fast);
    FastColumnValues shape{};
    // Compared before the early return, so a wrong refusal fails just as a wrong acceptance does.
    EXPECT_EQ(decoded, decode_fast_columns_by_definition(placed.begin(), placed.line_end(), &shape))
        << where;
    // After a refusal the output values mean nothing and are not compared.
    if (!decoded) return decoded;
    EXPECT_EQ(fast.terminator, shape.terminator) << where;

    zembra_test::ObjectColumns general{};
    const char* after = zembra_test::read_common_columns_baseline(
        placed.begin(), placed.line_end(), kFractionalPositionsVersion, &general);
    // The decoder accepts up to ten digits and leaves the range check to its caller, while the
    // general reader answers with a null pointer. The time must be wider than 32 bits for this
    // test to work: 9999999999 would wrap to 1410065407 and pass for a valid time.
    if (fast.time > 2147483647u) {
        EXPECT_EQ(after, nullptr) << where << ": the general reader rejects the time too";
        return decoded;
    }
    // Both must stop at the same byte, or a caller would go on reading from different places
    // depending on the route.
    EXPECT_EQ(after, fast.terminator) << where;
    // The general reader keeps positions as floats. Whole numbers of up to three digits are exact
    // there, so == is a fair test.
    EXPECT_EQ(static_cast<float>(fast.x), general.x) << where;
    EXPECT_EQ(static_cast<float>(fast.y), general.y) << where;
    EXPECT_EQ(static_cast<double>(fast.time), general.time) << where;
    // Brace initialisation refuses a narrowing conversion, so this stops compiling if the fast
    // type could lose bits in an int64_t.
    EXPECT_EQ(int64_t{fast.type}, general.type) << where;
    EXPECT_EQ(int64_t{fast.hit_sound}, general.hit_sound) << where;
    return decoded;
}

struct ColumnsCase {
    std::string_view line;
    bool decoded;
    const char* why;
};

TEST(FastColumns, EdgeCases) {
    // The shape allows 1 to 3 digits for x, y and type, 1 to 10 for the time and 1 or 2 for the
    // hit sound, which must be followed by a comma or the line end. Signs, fractions and blanks
    // are therefore left to the general readers even where the line is otherwise valid.
    const ColumnsCase cases[] = {
        {"256,192,12345,1,0", true, "preset shape 3,3,5,1,1"},
        {"256,192,123456,1,0", true, "preset shape 3,3,6,1,1"},
        {"256,192,12345,1,0,0:0:0:0:", true, "preset shape with a hit sample after"},
        {"256,192,12345,1,01", true, "preset prefix but a two-digit hit sound"},
        {"256,192,12345,1,0:", false, "preset non-digits but ':' after the hit sound"},
        {"256,192,12345,1:0,", false, "preset positions with ':' for a comma"},
        {"1,2,3,1,0", true, "shortest line"},
        {"99,5,2147483647,128,12", true, "largest time the reader keeps"},
        {"0,0,0,0,0", true, "zeros"},
        {"999,999,9999999999,999,99", true, "every column at its widest"},
        {"1,2,99999999,1,0", true, "eight-digit time: packed route"},
        {"1,2,123456789,1,0", true, "nine-digit time: 64-bit route"},
        {"1,2,3000000000,1,0", true, "shape holds; time above 2147483647 is for the caller to reject"},
        {"1000,192,5,1,0", false, "x of four digits"},
        {"1,2,3,1000,0", false, "type of four digits"},
        {"1,2,3,1,100", false, "hit sound of three digits"},
        {"1,2,12345678901,1,0", false, "time of eleven digits"},
        {"-1,2,3,1,0", false, "sign"},
        {"1.5,2,3,1,0", false, "fraction"},
        {" 1,2,3,1,0", false, "leading blank"},
        {"1,2,3,1,0 ,x", false, "blank after the hit sound"},
        {"1,2,3,1,0:x", false, "colon after the hit sound"},
        {",1,2,3,1,0", false, "empty x"},
        {"1,,3,1,0", false, "empty y"},
        {"1,2,3,1,", false, "empty hit sound"},
        {"1,2,3,1", false, "four columns only"},
        {"12345678901234567890123456789012345", false, "digits across the whole window"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", true, "commas beyond the window's fifth non-digit"},
    };
    for (const ColumnsCase& c : cases) {
        // The result must depend on the line alone. "99,99" would lengthen a hit sound that ends
        // the line, and ",,,," would supply commas that the line lacks.
        for (std::string_view tail : {"", "\n", "\r\n7,8", "99,99", ",,,,"}) {
            EXPECT_EQ(expect_same_as_general(c.line, tail), c.decoded)
                << c.why << " (tail '" << tail << "')";
        }
    }
}

// A line whose first bytes pass for the shape only if bytes past its end
// were read.
TEST(FastColumns, BytesPastTheLineEndDoNotCount) {
    const std::string_view cut_short[] = {"1,2,3,1", "1,2,3,1,", "256,192,1234", "256,192,12345,1,"};
    for (std::string_view line : cut_short) {
        // Read together with this tail, "1,2,3,1," would gain a hit sound of 0 and a comma after
        // it, and so pass as a full line.
        EXPECT_FALSE(expect_same_as_general(line, "0,0:0:0:0:")) << line;
    }
    // The hit sound is cut at the line end, not continued by the digits after it.
    PlacedLine placed("256,192,12345,1,7", "8");
    FastColumnValues fast{};
    ASSERT_TRUE(decode_fast_columns_avx2(placed.begin(), placed.line_end(), placed.input_end(),
                                         &fast));
    // Reading on into the tail would give 78.
    EXPECT_EQ(fast.hit_sound, 7u);
    EXPECT_EQ(fast.terminator, placed.line_end());
}

// Builds a line with the given digits per column. As long as the widths stay within the limits the
// line has the fast shape, because what follows the hit sound is either nothing or starts with a
// comma.
std::string random_fast_line(TextRandom& r, const unsigned widths[5]) {
    std::string line;
    for (int column = 0; column < 5; ++column) {
        if (column > 0) line += ',';
        // Kept apart from `line` so that a time can be swapped for nines of the same width. Only
        // at ten digits does that pass 2147483647; nine nines are still below it.
        std::string d = r.digits(widths[column]);
        // Time columns of nines reach past 2147483647 often enough.
        if (column == 2 && r.chance(10)) d = std::string(widths[column], '9');
        line += d;
    }
    switch (r.below(4)) {
        case 0: break;  // the hit sound ends the line
        case 1: line += ",0:0:0:0:"; break;
        case 2:
            line += ',';
            // After the comma any text will do, since the decoder's five columns end before it.
            line += r.bytes(r.below(30), "0123456789:|,.abc ");
            break;
        default: line += ","; break;
    }
    return line;
}

// Every width combination with random digits and random endings and tails.
TEST(FastColumns, EveryWidthCombinationMatchesTheGeneralReaders) {
    // A fixed seed, so that a failing line can be produced again.
    TextRandom r(0x5eed0001);
    const uint64_t rounds = zembra_test::equivalence_rounds(6);
    uint64_t decoded = 0, total = 0;
    for (uint64_t round = 0; round < rounds; ++round) {
        // The loops cover 3 * 3 * 10 * 3 * 2 = 540 width combinations per round.
        for (unsigned wx = 1; wx <= 3; ++wx)
            for (unsigned wy = 1; wy <= 3; ++wy)
                for (unsigned wt = 1; wt <= 10; ++wt)
                    for (unsigned wtype = 1; wtype <= 3; ++wtype)
                        for (unsigned whs = 1; whs <= 2; ++whs) {
                            const unsigned widths[5] = {wx, wy, wt, wtype, whs};
                            const std::string line = random_fast_line(r, widths);
                            // Adds 1 for a decoded line and 0 for a refused one.
                            decoded += expect_same_as_general(line,
                                                              zembra_test::random_tail(r));
                            ++total;
                        }
    }
    // Agreement alone would also hold if decoder and definition both refused a line. This count
    // makes sure that the value comparison was reached each time.
    EXPECT_EQ(decoded, total) << "every generated line has the fast shape";
}

// Lines one edit away from the shape: a byte replaced, inserted or removed.
// Most leave the shape; the decoder must agree with the reference on which.
TEST(FastColumns, NearMissesAgreeWithTheReference) {
    TextRandom r(0x5eed0002);
    const uint64_t lines = 8000 * zembra_test::equivalence_rounds(1);
    const std::string_view alphabet = "0123456789,,,-+. \t:|xe\r";
    for (uint64_t i = 0; i < lines; ++i) {
        // The widths run to one digit past each limit, for example 4 for x and 11 for the time, so
        // some lines miss the shape even before the edit.
        const unsigned widths[5] = {static_cast<unsigned>(1 + r.below(4)),
                                    static_cast<unsigned>(1 + r.below(4)),
                                    static_cast<unsigned>(1 + r.below(11)),
                                    static_cast<unsigned>(1 + r.below(4)),
                                    static_cast<unsigned>(1 + r.below(3))};
        std::string line = random_fast_line(r, widths);
        // May equal the line's length. That is a valid place to insert, but not to replace or
        // erase, hence the size checks in those two branches.
        const size_t at = r.below(line.size() + 1);
        switch (r.below(3)) {
            case 0:
                if (at < line.size()) line[at] = r.pick(alphabet);
                break;
            case 1: line.insert(line.begin() + static_cast<ptrdiff_t>(at), r.pick(alphabet)); break;
            default:
                if (at < line.size()) line.erase(at, 1);
                break;
        }
        // A CR or LF inside the text ends the line there, as the reader
        // would see it.
        line = line.substr(0, line.find_first_of("\r\n"));
        // The returned flag is dropped because either answer is fine here; what matters are the
        // comparisons inside.
        expect_same_as_general(line, zembra_test::random_tail(r));
        // Stops at the first line that disagrees instead of reporting thousands of them.
        if (HasFailure()) return;
    }
}

// The ending is exactly eight bytes, with digits at even positions and colons at odd ones, as in
// "0:0:0:0:".
bool reference_sample_ending(std::string_view rest) {
    if (rest.size() != 8) return false;
    for (size_t i = 0; i < 8; ++i) {
        // The conditional picks the test for this position: `!digit` at an even index, `!= ':'` at
        // an odd one.
        if (i % 2 == 0 ? !digit(rest[i]) : rest[i] != ':') return false;
    }
    return true;
}

TEST(FastColumns, SampleEnding) {
    struct Case {
        std::string_view rest;
        bool ok;
        const char* why;
    };
    // Several rows use neighbours in ASCII, where '/' comes just before '0' and ':' just after
    // '9'. A range check that is off by one would accept them.
    const Case cases[] = {
        {"0:0:0:0:", true, "the common ending"},
        {"1:2:3:9:", true, "other digits"},
        {"0:0:0:0:x", false, "more text follows"},
        {"0:0:0:0", false, "one byte short"},
        {"0:0:0:00", false, "digit for the last colon"},
        {"0;0:0:0:", false, "';' is one above ':'"},
        {"0909090:", false, "'9' is not a colon"},
        {"/:0:0:0:", false, "'/' is one below '0'"},
        {"::0:0:0:", false, "colon for a digit"},
    };
    for (const Case& c : cases) {
        PlacedLine placed(c.rest, "0:");
        EXPECT_EQ(check_sample_ending(placed.begin(), placed.line_end()), c.ok) << c.why;
    }
    TextRandom r(0x5eed0003);
    for (int i = 0; i < 5000; ++i) {
        // Starts from a valid ending and changes one or two bytes, so both answers occur; eight
        // wholly random bytes would hardly ever pass. The length stays at 8, so wrong lengths are
        // covered only by the table above.
        std::string rest = "0:0:0:0:";
        // Covers all byte values, including those from 128 up, which are negative where char is
        // signed.
        rest[r.below(8)] = static_cast<char>(r.below(256));
        if (r.chance(20)) rest[r.below(8)] = static_cast<char>(r.below(256));
        PlacedLine placed(rest, "");
        EXPECT_EQ(check_sample_ending(placed.begin(), placed.line_end()),
                  reference_sample_ending(rest))
            << rest;
    }
}

}  // namespace
}  // namespace zembra
