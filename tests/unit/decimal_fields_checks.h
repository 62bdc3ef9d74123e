// The decimal readers: scan_double, scan_double_general, read_double_field
// and read_float_field. Every input sits right before a guard page, every
// result is compared bit for bit, and expected values come from the
// compiler's own (correctly rounded) reading of the same literal, from the C
// library's strtod/strtof, or from the public conversion vectors, never from
// arithmetic written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fields/decimal_fields.h"
#include "fields/int_fields.h"
#include "support/guarded_buffer.h"
#include "variant_suite.h"

namespace zembra {
namespace {

using zembra_test::GuardedBuffer;
using zembra_test::printable;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the representation out with memcpy, which is defined behaviour where a pointer cast would
// not be. Comparing these integers tells 0.0 from -0.0, which the == operator treats as equal.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The float overload keeps same_value<float> on the 32-bit pattern, so a float result is compared
// without being widened to double first.
uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Same value, bit for bit; any NaN matches any NaN of the same sign.
template <typename T>
bool same_value(T got, T want) {
    // NaN payloads may differ between sources, so only the sign is compared. When want is a number
    // and got is NaN, the bit comparison below fails, because no number shares a pattern with a
    // NaN.
    if (std::isnan(want)) return std::isnan(got) && std::signbit(got) == std::signbit(want);
    return bits(got) == bits(want);
}

// One input and its expected outcome. When ok is false, value and end are placeholders that the
// table test does not read.
struct DoubleCase {
    std::string_view text;
    bool ok;
    double value;
    size_t end;  // returned position on success
    const char* why;
};

// The end column counts from the start of the text, skipped blanks included: "  7" ends at 3. A
// dangling exponent is left unread, so "1e+" ends at 1. Above 2^53 doubles are 2 apart, so
// 9007199254740993 lies halfway between two of them and goes to the even neighbour ...992, while
// ...995 goes up to ...996.
const DoubleCase kScanDoubleCases[] = {
    {"1.5", true, 1.5, 3, "plain decimal"},
    {"-0.25", true, -0.25, 5, "negative"},
    {"+2", true, 2, 2, "one plus sign"},
    {".5", true, 0.5, 2, "no integer digits"},
    {"5.", true, 5, 2, "no fraction digits: ends after the point"},
    {"5.x", true, 5, 2, "point then text"},
    {".", false, 0, 0, "a point alone has no digit"},
    {"-", false, 0, 0, "a sign alone"},
    {"+", false, 0, 0, "a plus alone"},
    {"", false, 0, 0, "empty"},
    {"1e3", true, 1000, 3, "exponent"},
    {"1E-2", true, 0.01, 4, "capital E and negative exponent"},
    {"12e5x", true, 1.2e6, 4, "exponent then text"},
    {"1e", true, 1, 1, "'e' without digits is not part of the number"},
    {"1e+", true, 1, 1, "'e+' without digits either"},
    {"1.5e-x", true, 1.5, 3, "'e-' then a letter"},
    {"12,5", true, 12, 2, "no decimal comma"},
    {"1..5", true, 1, 2, "a second point ends the number"},
    {"1_000", true, 1, 1, "no digit separators"},
    {"0x10", true, 0, 1, "no hexadecimal"},
    {"  7", true, 7, 3, "spaces are skipped"},
    {"\t-7", true, -7, 3, "a tab too"},
    {"\f7", false, 0, 0, "form feed is not skipped"},
    {"\n7", false, 0, 0, "nor is a line feed"},
    {"- 7", false, 0, 0, "blank after the sign"},
    {"++1", false, 0, 0, "two plus signs"},
    {"+-1", false, 0, 0, "plus then minus"},
    {"-+1", false, 0, 0, "minus then plus"},
    {"--1", false, 0, 0, "two minus signs"},
    {"inf", true, kInf, 3, "infinity"},
    {"+inf", true, kInf, 4, "plus before an infinity"},
    {"-Infinity", true, -kInf, 9, "long form, any case"},
    {"INFINITYx", true, kInf, 8, "upper case long form"},
    {"infinit", true, kInf, 3, "a cut long form is the short one"},
    {"NaN", true, kNaN, 3, "NaN"},
    {"nan(x_1)", true, kNaN, 8, "NaN with a payload text"},
    {"nan()", true, kNaN, 5, "empty payload"},
    {"nan(x", true, kNaN, 3, "unclosed payload is not consumed"},
    {"nan(x-1)", true, kNaN, 3, "a '-' is no payload character"},
    {"in", false, 0, 0, "too short for infinity"},
    {"1e400", false, 0, 0, "overflow fails"},
    {"-1e400", false, 0, 0, "negative overflow fails"},
    {"1e99999999999999999999", false, 0, 0, "huge exponent overflows"},
    {"1.7976931348623159e308", false, 0, 0, "rounds to infinity: overflow"},
    {"1e-400", true, 0.0, 6, "underflow succeeds with zero"},
    {"-1e-400", true, -0.0, 7, "underflow keeps the sign"},
    {"1e-99999999999999999999", true, 0.0, 23, "huge negative exponent"},
    {"0e99999999999", true, 0.0, 13, "zero with a huge exponent"},
    {"2.4703282292062327e-324", true, 0.0, 23, "just below half the least subnormal"},
    {"2.4703282292062328e-324", true, 4.9406564584124654e-324, 23, "just above: rounds up"},
    {"4.9406564584124654e-324", true, 4.9406564584124654e-324, 23, "least subnormal"},
    {"1.7976931348623157e308", true, 1.7976931348623157e308, 22, "largest double"},
    {"1.7976931348623158e308", true, 1.7976931348623157e308, 22, "below the rounding edge"},
    {"0", true, 0.0, 1, "zero"},
    {"-0", true, -0.0, 2, "minus zero keeps its sign"},
    {"-0.0", true, -0.0, 4, "also with a fraction"},
    {"0.1", true, 0.1, 3, "nearest double to one tenth"},
    {"12345678.12345678", true, 12345678.12345678, 17, "sixteen digits: one exact division"},
    {"9007199254740992", true, 9007199254740992.0, 16, "2^53, the largest exact mantissa"},
    {"9007199254740993", true, 9007199254740993.0, 16, "above 2^53: ties to even, down"},
    {"9007199254740995", true, 9007199254740995.0, 16, "above 2^53: ties to even, up"},
    {"900719925474099.3", true, 900719925474099.3, 17, "2^53 worth of digits with a point"},
    {"123456789012345678", true, 123456789012345678.0, 18, "18 digits above 2^53"},
    {"1234567890.123456789", true, 1234567890.123456789, 20, "19 digits: general path"},
    {"0.000000000000000001", true, 0.000000000000000001, 20, "19 digits of which 18 zeros"},
    {"000000000000000000001.5", true, 1.5, 23, "21 digits, all leading zeros"},
    {"0.30000000000000004", true, 0.30000000000000004, 19, "17 significant digits"},
    {"8.98846567431158e307", true, 8.98846567431158e307, 20, "fifteen digits, large exponent"},
};

TEST(VARIANT_SUITE(DecimalReaders), ScanDoubleTable) {
    for (const DoubleCase& c : kScanDoubleCases) {
        GuardedBuffer buf(c.text);
        double v = 0;
        // The returned position is also the status: the start of the buffer means failure. A
        // success consumes at least one character, so the two cannot be confused, and an empty
        // text can only fail.
        const char* after = scan_double(buf.data(), buf.end(), &v);
        if (!c.ok) {
            EXPECT_EQ(after, buf.data()) << c.why << ": \"" << printable(c.text) << "\" must fail";
            // A failed row ends here; what the reader left in v is not part of the expectation.
            continue;
        }
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.end) << c.why;
        EXPECT_TRUE(same_value(v, c.value))
            << c.why << ": \"" << printable(c.text) << "\" gave " << v << " want " << c.value;
    }
}

TEST(VARIANT_SUITE(DecimalReaders), GeneralPathGivesTheSameAsScanDouble) {
    // The fast path is exact: whatever it takes, the general conversion
    // reads to the same value and position.
    for (const DoubleCase& c : kScanDoubleCases) {
        GuardedBuffer buf(c.text);
        double fast = 0, general = 0;
        const char* a = scan_double(buf.data(), buf.end(), &fast);
        const char* b = scan_double_general(buf.data(), buf.end(), &general);
        EXPECT_EQ(a, b) << c.why;
        // Values are compared only if both readers succeeded at the same position. On failure the
        // outputs carry no meaning, and a differing position has already been reported above.
        if (a != buf.data() && a == b) {
            EXPECT_TRUE(same_value(fast, general)) << c.why;
        }
    }
}

// As DoubleCase, with the largest magnitude the field may have. Here end also counts the blanks
// skipped after the number, so " 1e2 " ends at 5.
struct BoundedDoubleCase {
    std::string_view text;
    double bound;
    bool ok;
    double value;
    size_t end;
    const char* why;
};

TEST(VARIANT_SUITE(DecimalReaders), ReadDoubleFieldTable) {
    // The limit is tested after rounding. Doubles near 131072 are 2^-35, about 2.9e-11, apart, so
    // 131072.00000000001 is less than half a step above and becomes exactly 131072, which passes.
    // 131072.0001 stays above and fails.
    const BoundedDoubleCase cases[] = {
        {"2147483647", 2147483647, true, 2147483647, 10, "bound is inclusive"},
        {"-2147483647", 2147483647, true, -2147483647, 11, "negative bound"},
        {"2147483648", 2147483647, false, 0, 0, "above the bound"},
        {"-2147483647.5", 2147483647, false, 0, 0, "magnitude above the bound"},
        {"nan", 2147483647, false, 0, 0, "NaN never passes"},
        {"inf", 2147483647, false, 0, 0, "infinity never passes"},
        {"-inf", 2147483647, false, 0, 0, "nor its negative"},
        {"1e400", 2147483647, false, 0, 0, "overflow"},
        {"  12.5 ,x", 2147483647, true, 12.5, 7, "blanks both sides, stops at the comma"},
        {"\v\f 3\r\n", 2147483647, true, 3, 6, "every blank skipped around"},
        {"5 x", 2147483647, true, 5, 2, "stops at the next text"},
        {" 1e2 ", 2147483647, true, 100, 5, "exponent form"},
        {"+ 3", 2147483647, false, 0, 0, "blank after the sign"},
        {"  ", 2147483647, false, 0, 0, "failure returns begin, not after the blanks"},
        {"", 2147483647, false, 0, 0, "empty"},
        {"-1e-400", 0, true, -0.0, 7, "an underflow's zero passes a zero bound"},
        {"131072", 131072, true, 131072, 6, "slider length bound"},
        {"131072.00000000001", 131072, true, 131072, 18, "the bound applies to the rounded value"},
        {"131072.0001", 131072, false, 0, 0, "just above the bound"},
    };
    for (const BoundedDoubleCase& c : cases) {
        GuardedBuffer buf(c.text);
        double v = 0;
        const char* after = read_double_field(buf.data(), buf.end(), &v, c.bound);
        // A failure has to return the very start, even when leading blanks were skipped first: two
        // blanks give 0, not 2.
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.ok ? c.end : 0) << c.why;
        if (c.ok) {
            EXPECT_TRUE(same_value(v, c.value)) << c.why << ": gave " << v;
        }
    }
}

TEST(VARIANT_SUITE(DecimalReaders), ReadFloatFieldTable) {
    // Floats from 2^31 upward are 256 apart. So 2147483649 rounds down to the bound and passes,
    // while 2147484000, which is 352 above it, rounds to 2147483904 and is refused. Rows built on
    // this constant depend on that spacing.
    constexpr float kTwo31 = 2147483648.0f;
    const struct {
        std::string_view text;
        float bound;
        bool ok;
        float value;
        size_t end;
        const char* why;
    } cases[] = {
        {"2147483648", kTwo31, true, 2147483648.0f, 10, "bound is inclusive"},
        {"2147483649", kTwo31, true, 2147483648.0f, 10, "the bound applies to the rounded float"},
        {"2147483648.5", kTwo31, true, 2147483648.0f, 12, "also on the general path"},
        {"2147484000", kTwo31, false, 0, 0, "rounds to 2147483904, above the bound"},
        {"16777217", kTwo31, true, 16777216.0f, 8, "8 digits: ties to even, down"},
        {"16777219", kTwo31, true, 16777220.0f, 8, "8 digits: ties to even, up"},
        {"99999999", kTwo31, true, 100000000.0f, 8, "8 digits round up to 10^8"},
        {"123456789", kTwo31, true, 123456792.0f, 9, "9 digits: general path"},
        {"16777217.0", kTwo31, true, 16777216.0f, 10, "same tie through the general path"},
        {"00000001", kTwo31, true, 1.0f, 8, "8 digits with leading zeros"},
        {"000000001", kTwo31, true, 1.0f, 9, "9 digits with leading zeros"},
        {"12345678x", kTwo31, true, 12345678.0f, 8, "integer then text"},
        {"-0", kTwo31, true, -0.0f, 2, "minus zero keeps its sign"},
        {"+5", kTwo31, true, 5.0f, 2, "one plus sign"},
        {"++5", kTwo31, false, 0, 0, "two plus signs"},
        {"+-3", kTwo31, false, 0, 0, "plus then minus"},
        {"-+3", kTwo31, false, 0, 0, "minus then plus"},
        {"--3", kTwo31, false, 0, 0, "two minus signs"},
        {"- 3", kTwo31, false, 0, 0, "blank after the sign"},
        {"  7 ,", kTwo31, true, 7.0f, 4, "blanks both sides, stops at the comma"},
        {"\t-12.5\n", kTwo31, true, -12.5f, 7, "tab and LF are blanks"},
        {"1 2", kTwo31, true, 1.0f, 2, "stops at the next number"},
        {"1.", kTwo31, true, 1.0f, 2, "ends after the point"},
        {".5", kTwo31, true, 0.5f, 2, "no integer digits"},
        {"5e", kTwo31, true, 5.0f, 1, "'e' without digits"},
        {"5e2", kTwo31, true, 500.0f, 3, "exponent"},
        {"0.1", kTwo31, true, 0.1f, 3, "nearest float to one tenth, not the double's"},
        {"1e-50", kTwo31, true, 0.0f, 5, "underflow succeeds with zero"},
        {"-1e-50", kTwo31, true, -0.0f, 6, "and keeps the sign"},
        {"1e39", FLT_MAX, false, 0, 0, "overflow fails"},
        {"3.4028236e38", FLT_MAX, false, 0, 0, "rounds to infinity: overflow"},
        {"3.4028235e38", FLT_MAX, true, FLT_MAX, 12, "largest float"},
        {"inf", FLT_MAX, false, 0, 0, "infinity never passes"},
        {"nan", FLT_MAX, false, 0, 0, "NaN never passes"},
        {"131072", 131072.0f, true, 131072.0f, 6, "coordinate bound"},
        {"-131072", 131072.0f, true, -131072.0f, 7, "negative coordinate bound"},
        {"131073", 131072.0f, false, 0, 0, "above the coordinate bound"},
        {"-", kTwo31, false, 0, 0, "a sign alone"},
        {"+", kTwo31, false, 0, 0, "a plus alone"},
        {"  ", kTwo31, false, 0, 0, "blanks only"},
        {"", kTwo31, false, 0, 0, "empty"},
    };
    for (const auto& c : cases) {
        GuardedBuffer buf(c.text);
        float v = 0;
        const char* after = read_float_field(buf.data(), buf.end(), &v, c.bound);
        // As with the double fields, success ends after the trailing blanks and failure returns
        // the start of the buffer.
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.ok ? c.end : 0)
            << c.why << ": \"" << printable(c.text) << "\"";
        if (c.ok) {
            // c.value is a float, so the comparison is made on float bits. A result rounded for
            // double and compared as such would not match rows like 0.1.
            EXPECT_TRUE(same_value(v, c.value)) << c.why << ": gave " << v;
        }
    }
}

// ---- decimals against the C library ----

// Random plain decimals: sign, 0..12 integer digits, an optional point with
// 0..12 fraction digits, an optional exponent. Lengths straddle the
// 8-digit word, the 18-digit fast-path limit and 2^53.
std::string random_decimal(std::mt19937& rng) {
    // The coin has four faces, so one given face comes up a quarter of the time. The exponent
    // range reaches past both ends of double, so overflow and underflow both occur.
    std::uniform_int_distribution<int> d(0, 9), len(0, 12), coin(0, 3), exp(-330, 330);
    std::string s;
    // Faces 0 and 3 leave the number unsigned, so about half the texts have no sign.
    const int sign = coin(rng);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    for (int n = len(rng); n > 0; --n) s += static_cast<char>('0' + d(rng));
    // Three texts in four get a point, and the digits on either side of it may be missing: ".5"
    // and "5." are both wanted shapes.
    if (coin(rng) != 0) {
        s += '.';
        for (int n = len(rng); n > 0; --n) s += static_cast<char>('0' + d(rng));
    }
    // Both digit runs can come out empty, leaving "", "-" or "+.". One digit is then added, giving
    // for example "+.4". Without it strtod would report zero for a text the readers must refuse,
    // and the comparison would show a false mismatch.
    if (s.find_first_of("0123456789") == std::string::npos) s += static_cast<char>('0' + d(rng));
    if (coin(rng) == 0) {
        s += 'e';
        // Dividing by 1 to 4 draws more exponents near zero, where the results are ordinary
        // numbers: 330 / 4 gives 82. to_string writes a minus but no plus, so "e+5" does not occur
        // here.
        s += std::to_string(exp(rng) / (coin(rng) + 1));
    }
    return s;
}

TEST(VARIANT_SUITE(DecimalReaders), RandomDecimalsAgreeWithTheCLibrary) {
    // The fixed seed makes a failure repeat with the same build. The standard does not fix how
    // uniform_int_distribution turns engine output into numbers, so another library may produce
    // other texts.
    std::mt19937 rng(7);
    GuardedBuffer buf;
    size_t mismatches = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string text = random_decimal(rng);
        // One buffer serves all the texts. The readers get its bounds while strtod and strtof read
        // the terminated string, so only the readers are tested for stopping at the end.
        buf.assign(text);
        const double want = std::strtod(text.c_str(), nullptr);
        // Converted from the text again, not narrowed from want: rounding to double and then to
        // float can differ from rounding once to float.
        const float want_f = std::strtof(text.c_str(), nullptr);

        double got = 0;
        const char* after = scan_double(buf.data(), buf.end(), &got);
        // random_decimal writes no "inf", so an infinite want means overflow, and the reader must
        // then fail. Otherwise it has to consume the whole text and match bit for bit, which
        // covers underflow to a signed zero too.
        const bool ok = std::isinf(want) ? after == buf.data()
                                         : after == buf.end() && same_value(got, want);
        float got_f = 0;
        // With FLT_MAX as the bound each finite float passes, so overflow is the only reason left
        // to refuse one of these texts.
        const char* after_f = read_float_field(buf.data(), buf.end(), &got_f, FLT_MAX);
        const bool ok_f = std::isinf(want_f) ? after_f == buf.data()
                                             : after_f == buf.end() && same_value(got_f, want_f);
        // The counter goes up for each bad text, because it is reached whenever either reader is
        // wrong. Only the first ten are printed, and the total is checked after the loop.
        if ((!ok || !ok_f) && ++mismatches <= 10) {
            ADD_FAILURE() << "\"" << text << "\": scan_double " << got << " (want " << want
                          << "), read_float_field " << got_f << " (want " << want_f << ")";
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// ---- the public conversion vectors ----

struct Vector {
    // Expected results are kept as raw bit patterns, so they are compared directly without passing
    // through any decimal conversion of this program.
    uint32_t f32;
    uint64_t f64;
    std::string text;
};

// Plain decimal syntax as the readers take it: a sign, digits with an
// optional point (at least one digit), an optional exponent with digits.
bool in_reader_syntax(std::string_view s) {
    size_t i = 0;
    // Moves i past a run of digits and returns how many there were. It works on the enclosing i by
    // reference, so the order of the calls below follows the text from left to right.
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t n = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        // Digits before and after the point are added together, so "5." and ".5" both qualify
        // while "." gives zero and is turned down.
        n += digits();
    }
    if (n == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // The readers would take "1e" as 1 and stop before the 'e'. The vector test expects the
        // whole text to be consumed, so such a text must not get through.
        if (digits() == 0) return false;
    }
    // Anything left over disqualifies the text: blanks, a second point, or words such as inf and
    // nan.
    return i == s.size();
}

// Lines "F16 F32 F64 F128 TEXT" with the columns at 0, 5, 14, 31 and 64.
std::vector<Vector> load_vectors(const std::filesystem::path& dir, size_t* skipped) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Only .txt files directly in this directory are taken; subdirectories are not searched.
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // directory_iterator gives no defined order. Sorting keeps the vectors, and so the first ten
    // printed mismatches, in the same order on every run.
    std::sort(files.begin(), files.end());
    std::vector<Vector> out;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            // getline removes the line feed only. A carriage return left by CRLF line ends would
            // fail the syntax check, and each such line would be skipped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The length test must come first: substr throws when its start lies past the end of
            // the line. A line of exactly 64 characters has no text and is skipped as well.
            if (line.size() <= 64 || !in_reader_syntax(std::string_view(line).substr(64))) {
                // Adds to the caller's count without resetting it, so the caller has to start it
                // at zero.
                ++*skipped;
                continue;
            }
            // Takes 8 hexadecimal digits at column 5 and 16 at column 14; the F16 and F128 columns
            // are not read. Both conversions throw if a column does not start with a number, so a
            // damaged file stops the test instead of being skipped.
            out.push_back({static_cast<uint32_t>(std::stoul(line.substr(5, 8), nullptr, 16)),
                           std::stoull(line.substr(14, 16), nullptr, 16), line.substr(64)});
        }
    }
    return out;
}

TEST(VARIANT_SUITE(DecimalReaders), PublicConversionVectors) {
    const std::filesystem::path dir = ZEMBRA_DECIMAL_VECTORS_DIR;
    // Asserted before loading, because directory_iterator throws on a missing directory and this
    // message is clearer.
    ASSERT_TRUE(std::filesystem::is_directory(dir))
        << "decimal conversion vectors not found at " << dir << " (they live in tests/data/decimal)";
    size_t skipped = 0;
    const std::vector<Vector> vectors = load_vectors(dir, &skipped);
    // Without this, a directory with no usable line would let the test pass without checking
    // anything.
    ASSERT_GT(vectors.size(), 0u) << "no usable vector in " << dir;

    GuardedBuffer buf;
    size_t mismatches = 0;
    // Counts each call but prints only the first ten, so a broken reader does not flood the log.
    auto report = [&](const Vector& v, const char* reader, const std::string& detail) {
        if (++mismatches <= 10) ADD_FAILURE() << reader << " on \"" << v.text << "\": " << detail;
    };
    for (const Vector& v : vectors) {
        buf.assign(v.text);
        const char* b = buf.data();
        const char* e = buf.end();
        // An all-ones exponent is the overflow to infinity: the reader fails.
        const bool overflow64 = ((v.f64 >> 52) & 0x7FF) == 0x7FF;
        // Judged separately from the double: 1e39 has an all-ones float exponent but is a finite
        // double, so read_float_field must fail where scan_double succeeds.
        const bool overflow32 = ((v.f32 >> 23) & 0xFF) == 0xFF;

        double d = 0;
        const char* after = scan_double(b, e, &d);
        // On overflow only the returned position is checked. Otherwise the text has to be read to
        // its end and the bits have to equal the vector's.
        if (overflow64 ? after != b : (after != e || bits(d) != v.f64)) {
            report(v, "scan_double", "bits " + std::to_string(bits(d)) + " end " +
                                         std::to_string(after - b));
        }
        double g = 0;
        // From here on scan_double's result is the reference. The position must agree even on
        // failure, while the bits are compared only when a number was read.
        if (scan_double_general(b, e, &g) != after || (after != b && bits(g) != bits(d))) {
            report(v, "scan_double_general", "differs from scan_double");
        }
        double f = 0;
        // DBL_MAX admits each finite double, and the texts contain no blanks for the field reader
        // to skip, so its position and value must equal scan_double's.
        const char* after_field = read_double_field(b, e, &f, DBL_MAX);
        if (after_field != after || (after != b && bits(f) != bits(d))) {
            report(v, "read_double_field", "differs from scan_double");
        }
        float x = 0;
        const char* after_x = read_float_field(b, e, &x, FLT_MAX);
        // Compared with the vector's own float bits, not with d narrowed to float, which could be
        // rounded twice.
        if (overflow32 ? after_x != b : (after_x != e || bits(x) != v.f32)) {
            report(v, "read_float_field", "bits " + std::to_string(bits(x)) + " end " +
                                              std::to_string(after_x - b));
        }
        // The integer readers see the same texts at the guard page; they
        // read a prefix or fail, and neither may touch the page.
        int64_t i = 0;
        if (read_int_field(b, e, &i) > e) report(v, "read_int_field", "past the end");
        (void)parse_int_field(StrView{b, buf.size()});
    }
    // The total counts reports, not vectors: one text can add up to five, one for each reader
    // checked. The skipped count is shown so that a drop in usable lines can be noticed.
    EXPECT_EQ(mismatches, 0u) << "of " << vectors.size() << " vectors (" << skipped
                              << " lines outside the readers' syntax)";
}

}  // namespace
}  // namespace zembra
