// The timing-point fast path against the baseline build's general line reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fast_path_test_support.h"
#include "sections/timing_fast_path.h"
#include "variant_entries.h"

namespace zembra {
namespace {

using zembra_test::PlacedLine;
using zembra_test::TextRandom;

// Compares plain byte values, so the locale has no say. A byte above 0x7f is refused whether char
// is signed or not: it is either negative or greater than '9'.
bool digit(char c) { return c >= '0' && c <= '9'; }

// The shape the fast path takes, written out column by column.
bool reference_fast_shape(std::string_view line) {
    // Eight columns of one character and seven commas make 15 bytes, the shortest possible line.
    // The longest that passes the column rules below has 59 bytes, so the limit of 64 turns away
    // no line that those rules would accept.
    if (line.size() < 15 || line.size() > 64) return false;
    std::vector<std::string_view> columns;
    size_t from = 0;
    // Splits at the commas and keeps empty columns. The text after the last comma is added after
    // the loop, so an eighth comma gives a ninth, empty column and the line fails the count.
    for (size_t comma; (comma = line.find(',', from)) != std::string_view::npos; from = comma + 1) {
        columns.push_back(line.substr(from, comma - from));
    }
    columns.push_back(line.substr(from));
    if (columns.size() != 8) return false;
    // Checks width and content together. A lower limit of 0 lets an empty string pass, which the
    // fraction needs for "5." and for numbers without a point.
    auto all_digits = [](std::string_view s, size_t lo, size_t hi) {
        if (s.size() < lo || s.size() > hi) return false;
        for (char ch : s) {
            if (!digit(ch)) return false;
        }
        return true;
    };
    if (!all_digits(columns[0], 1, 8)) return false;
    // Indices 2 to 7 are the columns that the case notes call 3 to 8.
    for (size_t i = 2; i < 8; ++i) {
        if (!all_digits(columns[i], 1, 4)) return false;
    }
    // The loop above has already ensured one to four digits, so stoi can neither throw nor
    // overflow. The value is compared, not the text: "0003" passes and "4" does not.
    if (std::stoi(std::string(columns[3])) > 3) return false;
    std::string_view beat = columns[1];
    // Removes one minus sign at most. In "--5" the second sign stays in the integer part and fails
    // the digit check.
    if (!beat.empty() && beat[0] == '-') beat.remove_prefix(1);
    // The split is at the first point, so in "1.2.3" the fraction is "2.3" and its point fails the
    // digit check.
    const size_t point = beat.find('.');
    const std::string_view integer = beat.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : beat.substr(point + 1);
    // The two parts have their own limits and a joint one of 18 digits. 8 + 10 digits pass, but
    // "12345678.123456789012" has 8 + 12 and fails, although neither part is too long by itself.
    return all_digits(integer, 1, 8) && all_digits(fraction, 0, 13) &&
           integer.size() + fraction.size() <= 18;
}

// Compares the bytes of the doubles, so 0.0 and -0.0 count as different, which == would miss.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the fast path on `line` + `tail`; returns whether it decoded.
bool expect_same_as_general(std::string_view line, std::string_view tail, int32_t offset) {
    PlacedLine placed(line, tail);
    const std::string where = "line '" + std::string(line) + "' tail '" + std::string(tail) + "'";
    TimingPoint fast;
    // Filled with a nonzero pattern so that a field the fast path forgets to write shows up as a
    // difference instead of passing as zero.
    std::memset(&fast, 0xA5, sizeof fast);
    const bool decoded = decode_timing_point_fast(placed.begin(), placed.line_end(),
                                                  placed.input_end(), offset, &fast);
    // The fast path must take exactly the lines of the reference shape. Refusing a line it should
    // take is a failure as well, even if the general reader would handle it.
    EXPECT_EQ(decoded, reference_fast_shape(line)) << where;
    if (!decoded) return false;
    TimingPoint general_point{};
    const bool read = zembra_test::parse_timing_point_line_baseline(
        placed.begin(), placed.line_end(), placed.input_end(), offset, &general_point);
    EXPECT_TRUE(read) << where;
    // The result reports what the fast path did, so it stays true here. The comparisons are
    // skipped because the general reader gave no values to compare with.
    if (!read) return true;
    const TimingPoint* general = &general_point;
    EXPECT_TRUE(same_bits(fast.Time, general->Time)) << where << ": " << fast.Time;
    EXPECT_TRUE(same_bits(fast.BeatLength, general->BeatLength))
        << where << ": " << fast.BeatLength << " vs " << general->BeatLength;
    EXPECT_EQ(fast.Meter, general->Meter) << where;
    EXPECT_EQ(fast.SampleSet, general->SampleSet) << where;
    EXPECT_EQ(fast.SampleIndex, general->SampleIndex) << where;
    EXPECT_EQ(fast.Volume, general->Volume) << where;
    EXPECT_EQ(fast.Uninherited, general->Uninherited) << where;
    EXPECT_EQ(fast.Effects, general->Effects) << where;
    // The padding must be written as zero too. Bytes left over from the 0xA5 fill would make this
    // OR nonzero.
    EXPECT_EQ(fast.Padding[0] | fast.Padding[1] | fast.Padding[2], 0) << where;
    return true;
}

TEST(TimingFastPath, EdgeCases) {
    struct Case {
        std::string_view line;
        bool decoded;
        const char* why;
    };
    // The decoded flag is a second opinion besides the reference function, so a mistake shared by
    // the reference and the decoder still fails. The rows around 2^53 matter because a double
    // holds every integer up to 9007199254740992 but not the next one: without its point,
    // 90071992.54740993 is the digit string of 2^53 + 1.
    const Case cases[] = {
        {"1000,333.33,4,2,1,60,1,0", true, "common uninherited point"},
        {"2000,-100,4,2,0,70,0,1", true, "inherited point, negative beat length"},
        {"1,1,1,1,1,1,1,1", true, "shortest line, 15 bytes"},
        {"0,500,0,0,0,0,0,0", true, "meter 0 is stored as read"},
        {"0,500,007,1,0,100,1,0", true, "meter with leading zeros"},
        {"0,5.,4,0,0,100,1,0", true, "point without fraction digits"},
        {"0,-0,4,0,0,100,1,0", true, "negative zero keeps its sign"},
        {"0,-0.0,4,0,0,100,0,0", true, "negative zero with a fraction"},
        {"12,1,4,3,10,99,10,9999", true, "column 7 '10' counts as 1"},
        {"12,1,4,3,10,99,01,9999", true, "column 7 '01' counts as 0"},
        {"12345678,12345678.1234567890,9999,3,9999,9999,1111,9999", true,
         "18 digits, mantissa above 2^53: general conversion inside the fast path"},
        {"12345678,-99999999.9999999999,9999,3,9999,9999,1111,9999", true,
         "largest mantissa, negative"},
        {"1,9007199254740992,4,1,1,1,1,1", false, "16 integer digits"},
        {"1,90071992.54740993,4,1,1,1,1,1", true, "mantissa 2^53 + 1"},
        {"1,90071992.54740992,4,1,1,1,1,1", true, "mantissa exactly 2^53"},
        {"1,0.1234567890123,4,1,1,1,1,1", true, "13 fraction digits"},
        {"1,0.12345678901234,4,1,1,1,1,1", false, "14 fraction digits"},
        {"1,12345678.123456789012,4,1,1,1,1,1", false, "more than 18 digits"},
        {"123456789,500,4,1,1,1,1,1", false, "time of nine digits"},
        {"1,123456789,4,1,1,1,1,1", false, "nine integer digits in the beat length"},
        {"1,.5,4,1,1,1,1,1", false, "no integer digit"},
        {"1,-.5,4,1,1,1,1,1", false, "sign then point"},
        {"1,--5,4,1,1,1,1,1", false, "two signs"},
        {"1,+5,4,1,1,1,1,1", false, "plus sign"},
        {"1,5-,4,1,1,1,1,1", false, "sign after the digits"},
        {"1,1.2.3,4,1,1,1,1,1", false, "two points"},
        {"1,1e3,4,1,1,1,1,1", false, "exponent"},
        {"1,NaN,4,0,0,100,0,0", false, "NaN beat length"},
        {" 1000,333.33,4,2,1,60,1,0", false, "leading blank"},
        {"1000,333.33 ,4,2,1,60,1,0", false, "blank after the beat length"},
        {"100,500,4,4,0,100,1,0", false, "sample set 4"},
        {"100,500,4,-1,0,100,1,0", false, "negative sample set"},
        {"100,500,4,2,0,100,1,0,", false, "eighth comma"},
        {"100,500,4,2,0,100,1", false, "seven columns"},
        {"100,500,4,2,0,100,1,12345", false, "column 8 of five digits"},
        {"100,500,4,2,0,100,1abc,0", false, "letters in column 7"},
        {"100,500,,2,0,100,1,0", false, "empty column 3"},
        {"12345678,-12345678.1234567890,9999,0003,9999,9999,1111,9999", true,
         "longest line of the shape, 59 bytes"},
        {"1,1,1,1,1,1,1,11111111111111111111111111111111111111111111111111111111111", false,
         "beyond 64 bytes"},
        {"", false, "empty line"},
        {"1.5,500,4,1,0,100,1,0", false, "point in column 1"},
        {"100,500,4,1,0.5,100,1,0", false, "point in column 5"},
        {"100,500,4,1,0,100,1,-1", false, "sign in column 8"},
        {"100,50\xb5,4,1,0,100,1,0", false, "byte above 0x7f in the beat length"},
        {"100,5:0,4,1,0,100,1,0", false, "':' right above the digits"},
        {"100,500,4,1,0,100,1/,0", false, "'/' right below the digits, in column 7's tail"},
    };
    // Short tails put the line near the end of the input, where the decoder
    // works on a copy; long ones let it read the input in place.
    const std::string long_digits(100, '7');
    const std::string long_line = "\n" + std::string(40, ',') + std::string(60, '1');
    for (const Case& c : cases) {
        // Several tails continue directly with digits or commas. If the decoder read past the line
        // end, "1,1,1,1,1,1,1,1" followed by "0" would turn the last column into 10, and a tail of
        // commas would change the column count.
        for (std::string_view tail :
             {std::string_view(""), std::string_view("\n"), std::string_view("\r\n1,1"),
              std::string_view("5,5,5"), std::string_view("0"), std::string_view(long_digits),
              std::string_view(long_line)}) {
            for (int32_t offset : {0, 24}) {
                EXPECT_EQ(expect_same_as_general(c.line, tail, offset), c.decoded)
                    << c.why << " (tail '" << tail << "')";
            }
        }
    }
}

// A beat-length form: sign, integer digits, point, fraction digits; widths
// sometimes beyond the fast limits.
std::string random_beat_length(TextRandom& r) {
    std::string s;
    // About one number in four is negative. The rare wide choices below give up to 11 integer
    // digits, or none, and 14 to 16 fraction digits, so refusals at the limits turn up as well.
    if (r.chance(25)) s += '-';
    s += r.digits(r.chance(5) ? r.below(12) : 1 + r.below(8));
    if (r.chance(60)) {
        s += '.';
        s += r.digits(r.chance(5) ? 14 + r.below(3) : r.below(14));
    }
    // Replaces the whole text, sign and point included, with nines of the same length: "-12.5"
    // becomes "99999". More than eight characters give an integer that is too long for the fast
    // path.
    if (r.chance(10)) s = std::string(s.size(), '9');
    return s;
}

std::string random_timing_line(TextRandom& r) {
    // Now and then nine digits, one more than the first column may have.
    std::string line = r.digits(r.chance(5) ? 9 : 1 + r.below(8));
    line += ',';
    line += random_beat_length(r);
    for (int column = 3; column <= 8; ++column) {
        line += ',';
        if (column == 4) {
            // Mostly a single digit from 0 to 4, so that the highest accepted value, 3, and the
            // first refused one, 4, both come up often.
            line += r.chance(80) ? std::string(1, static_cast<char>('0' + r.below(5)))
                                 : r.digits(1 + r.below(4));
        } else {
            line += r.digits(r.chance(5) ? 5 : 1 + r.below(4));
        }
    }
    return line;
}

TEST(TimingFastPath, GeneratedLinesMatchTheGeneralReader) {
    // The fixed seed repeats the same sequence of lines from run to run, so a failure can be
    // reproduced.
    TextRandom r(0x5eed0101);
    const uint64_t lines = 8000 * zembra_test::equivalence_rounds(1);
    const std::string_view alphabet = "0123456789,-+. \t.eExN";
    // Counts the lines that the fast path took. The check after the loop needs more than a third
    // of them; otherwise the test could pass with hardly any values compared.
    uint64_t decoded = 0;
    for (uint64_t i = 0; i < lines; ++i) {
        std::string line = random_timing_line(r);
        if (r.chance(40)) {
            // The position may be one past the last character, which lets an insertion append to
            // the line. Replacing and erasing have nothing to act on there and leave the line as
            // it is.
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
        }
        std::string tail = zembra_test::random_tail(r);
        if (r.chance(50)) tail += r.bytes(96, "0123456789,.-\n");  // read in place
        decoded += expect_same_as_general(line, tail, r.chance(50) ? 0 : 24);
        // Stops at the first line that fails, so one defect does not produce thousands of
        // messages.
        if (HasFailure()) return;
    }
    // The generator aims at the shape most of the time.
    EXPECT_GT(decoded, lines / 3);
}

}  // namespace
}  // namespace zembra
