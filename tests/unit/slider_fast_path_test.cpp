// The slider fast routes against the general readers they stand in for: the
// baseline build's point reader for points, read_float_field (bound 131072)
// for coordinates, read_int_field for the slide count and read_double_field
// (bound 131072) for the length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "fast_path_test_support.h"
#include "fields/decimal_fields.h"
#include "fields/int_fields.h"
#include "hitobjects/slider_fast_path.h"
#include "variant_entries.h"

namespace zembra {
namespace {

using zembra_test::PlacedLine;
using zembra_test::TextRandom;

// Handed to the general float reader as its limit. The coordinate route takes at most four digits,
// so the values it accepts stay at 9999 or below and never reach this bound.
constexpr float kCoordinateBound = 131072.0f;
constexpr double kLengthBound = 131072.0;

// A plain range test on char, so a negative byte is simply not a digit and the result does not
// depend on the locale.
bool digit(char c) { return c >= '0' && c <= '9'; }
// Compares the stored bytes rather than using ==, so 0.0 and -0.0 count as different and a result
// off by one last bit fails.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One point "|X:Y" from the '|' at `pipe`, by the baseline build's point
// reader.
struct GeneralPoint {
    // Mirrors whether cursor is non-null; point is only meaningful when this is true.
    bool ok = false;
    PathPoint point{};
    const char* cursor = nullptr;  // after Y and its blanks
};

// Two limits are passed on: e ends the line being parsed, while input_end ends the whole input and
// may lie further on. A null return from the baseline reader means there was no point at pipe.
GeneralPoint read_point_general(const char* pipe, const char* e, const char* input_end) {
    GeneralPoint r;
    r.cursor = zembra_test::read_path_point_baseline(pipe, e, false, false, input_end, &r.point);
    r.ok = r.cursor != nullptr;
    return r;
}

// Number of plain digits at p, counted up to e.
size_t digits_at(const char* p, const char* e) {
    // The position is tested against e before the byte is read, so p may equal e and the result is
    // then 0.
    size_t n = 0;
    while (p + n < e && digit(p[n])) ++n;
    return n;
}

// "|X:Y" with X and Y of 1-4 digits and a '|' or ',' after Y inside the line.
bool plain_point_at(const char* pipe, const char* e) {
    // Traced on "|12:345,": nx is 2, pipe[3] is the ':', y starts at pipe + 4, ny is 3 and y[3] is
    // the ','. The bounds test stands before the ':' test because the digits may run right up to
    // e.
    const size_t nx = digits_at(pipe + 1, e);
    if (nx < 1 || nx > 4 || pipe + 1 + nx >= e || pipe[1 + nx] != ':') return false;
    const char* y = pipe + 2 + nx;
    const size_t ny = digits_at(y, e);
    // A Y that reaches the line end is not plain, even with valid digits, because its terminator
    // has to be a byte of the line itself.
    return ny >= 1 && ny <= 4 && y + ny < e && (y[ny] == '|' || y[ny] == ',');
}

// Tallies of accepted results per route, summed over many lines. They let the generated test prove
// that the comparisons really ran instead of being skipped by constant refusals.
struct Counters {
    uint64_t points_two = 0, points_one = 0, point16 = 0, x = 0, y = 0, slides = 0, length = 0;
    uint64_t lists = 0;
};

// What decode_point_list must give at the '|' at p: the plain points whose
// terminating '|' or ',' lies in the 64 bytes from p, up to the ',' that
// ends the list; nothing when one of them is not plain, when the line ends
// inside those 64 bytes before the list does, or when there is no room.
struct ListReference {
    // A zero count goes with a null cursor and stands for a refusal; there is no separate error
    // flag.
    uint64_t count = 0;
    const char* cursor = nullptr;
};

ListReference point_list_reference(const char* p, const char* e, uint64_t room) {
    // This may point beyond the line, so the loops below test against e as well before they read a
    // byte.
    const char* window_end = p + 64;
    bool comma_in_window = false;
    for (const char* c = p; c < e && c < window_end; ++c) comma_in_window |= *c == ',';
    // A list that is cut by the line end within the window is refused as a whole, even if its
    // first points are plain. When the line reaches to the window's end or past it, a missing
    // comma is no reason to refuse.
    if (!comma_in_window && e < window_end) return {};
    ListReference r;
    const char* q = p;
    for (;;) {
        const char* t = q + 1;
        while (t < e && t < window_end && *t != '|' && *t != ',') ++t;
        // For a long run of "|1:1" points the terminators sit at offsets 4, 8 and so on up to 60.
        // The sixteenth point would end at 64, outside the window, so the count is 15 and the
        // cursor p + 60.
        if (t >= e || t >= window_end) break;  // the point runs past the window
        // The sum adds up X, the colon and Y to find where the point ends. For "|12:345," it is q
        // + 1 + 2 + 1 + 3 = q + 7, the position of the comma. The short-circuit matters: the sum
        // is only evaluated once the point is known to be plain.
        if (!plain_point_at(q, e) || q + 1 + digits_at(q + 1, e) + 1 + digits_at(q + 2 + digits_at(q + 1, e), e) != t) {
            return {};
        }
        // Too little room refuses the whole list instead of shortening it: with room 2,
        // "|1:2|3:4|5:6," gives 0 points, not 2.
        if (r.count == room) return {};
        ++r.count;
        // The '|' that ends one point also begins the next, so the scan resumes on the terminator
        // and not behind it.
        q = t;
        if (*t == ',') break;
    }
    // Reached when no separator follows in the window, so the first point already runs past it.
    // Returning an empty result keeps the cursor null, as in the other refusals.
    if (r.count == 0) return {};
    r.cursor = q;
    return r;
}

// Every decoder at every position of the line where its cursor may stand.
void expect_line_matches_general(std::string_view line, std::string_view tail,
                                Counters* counters) {
    PlacedLine placed(line, tail);
    const char* b = placed.begin();
    const char* e = placed.line_end();
    const char* input_end = placed.input_end();
    const std::string where = "line '" + std::string(line) + "' tail '" + std::string(tail) + "'";

    // Stopping before e means a decoder is never started at the line end itself. Positions that
    // hold none of the three separators are passed over.
    for (const char* p = b; p < e; ++p) {
        const std::string at = where + " at " + std::to_string(p - b);
        if (*p == '|') {
            // Read once here and reused for the two-point and the 16-byte route below. It may fail
            // or accept a form that is not plain, so it is only trusted after a fast route has
            // accepted.
            const GeneralPoint first = read_point_general(p, e, input_end);
            const bool plain = plain_point_at(p, e);

            PathPoint two[2];
            const char* cursor = nullptr;
            const unsigned n = decode_path_points(p, e, input_end, two, &cursor);
            // Checked in both directions: a plain point must be taken and anything else must be
            // left to the general reader.
            EXPECT_EQ(n > 0, plain) << at;
            if (n > 0) {
                ASSERT_TRUE(first.ok) << at;
                EXPECT_TRUE(same_bits(two[0].X, first.point.X) && same_bits(two[0].Y, first.point.Y)) << at;
                // One point is a valid answer even when a second plain one follows:
                // "|123:456|7:8|" yields only the first. So n is not compared with 2, and each
                // count is checked against as many general reads.
                if (n == 1) {
                    EXPECT_EQ(cursor, first.cursor) << at;
                    ++counters->points_one;
                } else {
                    // The second general read has to start on a '|', so this must hold before it
                    // is attempted.
                    ASSERT_EQ(*first.cursor, '|') << at;
                    const GeneralPoint second = read_point_general(first.cursor, e, input_end);
                    ASSERT_TRUE(second.ok) << at;
                    EXPECT_TRUE(same_bits(two[1].X, second.point.X) &&
                                same_bits(two[1].Y, second.point.Y)) << at;
                    EXPECT_EQ(cursor, second.cursor) << at;
                    ++counters->points_two;
                }
                // The cursor must rest on a separator inside the line, so it can be read without
                // another bounds test.
                EXPECT_TRUE(cursor < e && (*cursor == '|' || *cursor == ',')) << at;
            }

            // A point takes at least four bytes, so at most 15 end within one window and room 64
            // never runs out. Room 2 is there to reach the refusal of lists with three or more
            // points.
            for (uint64_t room : {uint64_t{64}, uint64_t{2}}) {
                PathPoint list[64];
                const char* list_cursor = nullptr;
                const uint64_t listed =
                    decode_point_list(p, e, input_end, list, room, &list_cursor);
                const ListReference want = point_list_reference(p, e, room);
                // An assertion that returns at once, because the loop below indexes the list by
                // this count.
                ASSERT_EQ(listed, want.count) << at << " room " << room;
                if (listed == 0) continue;
                EXPECT_EQ(list_cursor, want.cursor) << at;
                const char* q = p;
                for (uint64_t i = 0; i < listed; ++i) {
                    const GeneralPoint point = read_point_general(q, e, input_end);
                    ASSERT_TRUE(point.ok) << at << " point " << i;
                    EXPECT_TRUE(same_bits(list[i].X, point.point.X) &&
                                same_bits(list[i].Y, point.point.Y))
                        << at << " point " << i;
                    // Chaining the general reads from cursor to cursor shows that the list skipped
                    // no point; the last cursor must then equal the one the list decoder gave.
                    q = point.cursor;
                }
                EXPECT_EQ(q, list_cursor) << at;
                ++counters->lists;
            }

            PathPoint one;
            const char* after = decode_path_point16(p, e, input_end, &one);
            EXPECT_EQ(after != nullptr, plain) << at;
            if (after != nullptr) {
                EXPECT_TRUE(same_bits(one.X, first.point.X) && same_bits(one.Y, first.point.Y)) << at;
                EXPECT_EQ(after, first.cursor) << at;
                ++counters->point16;
            }
        }
        if (*p == '|' || *p == ':') {
            // A coordinate after its separator.
            float v = -1;
            // The two start values differ, so a reader that reports success without writing its
            // result cannot pass the comparison.
            float v_general = -2;
            const char* fast = decode_coordinate(p + 1, e, input_end, &v);
            const char* v_end = read_float_field(p + 1, e, &v_general, kCoordinateBound);
            const size_t n = digits_at(p + 1, e);
            const char* stop = p + 1 + n;
            // Here ':' is a valid terminator too, since the same decoder reads X, which ends at
            // ':', and Y, which ends at '|' or ','. A number that runs into the line end is
            // refused.
            EXPECT_EQ(fast != nullptr,
                      n >= 1 && n <= 4 && stop < e && (*stop == ':' || *stop == '|' || *stop == ','))
                << where << " at " << (p - b);
            if (fast != nullptr) {
                EXPECT_EQ(fast, v_end) << where << " at " << (p - b);
                EXPECT_TRUE(same_bits(v, v_general)) << where << " at " << (p - b);
                // The separator in front tells the two apart: '|' precedes an X and ':' a Y. The
                // colons in the fields after the length are counted as y as well.
                ++(*p == '|' ? counters->x : counters->y);
            }
        }
        if (*p == ',') {
            const std::string at_comma = where + " at " + std::to_string(p - b);
            int64_t count = -1;
            int64_t count_general = -2;
            // The fast decoder is given the comma, while the general reader starts at the byte
            // behind it.
            const char* count_fast = decode_slide_count(p, e, input_end, &count);
            const char* count_end = read_int_field(p + 1, e, &count_general);
            const size_t nd = digits_at(p + 1, e);
            // Only the number of leading digits decides, not the byte after them. For ",1.5" the
            // count is taken as 1 and both cursors must stop at the '.'.
            EXPECT_EQ(count_fast != nullptr, nd >= 1 && nd <= 7) << at_comma;
            if (count_fast != nullptr) {
                EXPECT_EQ(count_fast, count_end) << at_comma;
                EXPECT_EQ(count, count_general) << at_comma;
                ++counters->slides;
            }

            double length = -1;
            double length_general = -2;
            const char* length_fast = decode_slider_length(p, e, input_end, &length);
            const char* length_end = read_double_field(p + 1, e, &length_general, kLengthBound);
            if (length_fast != nullptr) {
                // A general cursor still at the field's first byte means nothing was read, and the
                // fast route must not produce a value there.
                EXPECT_NE(length_end, p + 1) << at_comma;
                EXPECT_EQ(length_fast, length_end) << at_comma;
                EXPECT_TRUE(same_bits(length, length_general))
                    << at_comma << ": " << length << " vs " << length_general;
                ++counters->length;
            } else {
                // The plain decimals it exists for are never declined.
                const char* d = p + 1;
                // For ",12.345," ni is 2, nf is 3 and stop ends on the second comma. For ",7." nf
                // stays 0 and stop moves past the point.
                const size_t ni = digits_at(d, e);
                size_t nf = 0;
                const char* stop = d + ni;
                if (ni > 0 && stop < e && *stop == '.') {
                    nf = digits_at(stop + 1, e);
                    stop += 1 + nf;
                }
                const bool exponent = stop < e && (*stop == 'e' || *stop == 'E');
                // Sufficient for acceptance but not necessary: ",00000001.1234567890" has eighteen
                // digits and is still taken in LengthRoutes. That is why refusals are checked in
                // one direction only, unlike the other routes.
                const bool plain = ni >= 1 && ni <= 8 && nf <= 13 && ni + nf <= 15 && !exponent;
                // A refusal is also fine when the general reader read nothing or its value lies
                // above the bound.
                EXPECT_FALSE(plain && length_end != d && length_general <= kLengthBound) << at_comma;
            }
        }
    }
}

// The value column also holds for rows the fast route refuses, because the general reader is
// checked against it there.
struct CountCase {
    std::string_view text;  // starts at the comma
    bool fast;
    int64_t value;
    const char* why;
};

TEST(SliderFastPath, SlideCountRoutes) {
    const CountCase cases[] = {
        {",5,", true, 5, "one digit"},
        {",10,", true, 10, "two digits"},
        {",1234,", true, 1234, "word-parallel"},
        {",5", true, 5, "digit at the line end"},
        {",9001,", true, 9001, "above the bound: the caller rejects, as for the general route"},
        {",1234567 ,", true, 1234567, "seven digits and a blank"},
        {",00000005,", false, 5, "eight digits: read_int_field"},
        {", 5,", false, 5, "blank first: read_int_field"},
        {",-3,", false, -3, "sign: read_int_field"},
        {",,", false, 0, "empty field"},
    };
    for (const CountCase& c : cases) {
        // The tail "77," would turn ",5" into 577 if the decoder read past the line end.
        for (std::string_view tail : {"", "\n", "77,"}) {
            PlacedLine placed(c.text, tail);
            int64_t fast = -1;
            const char* after =
                decode_slide_count(placed.begin(), placed.line_end(), placed.input_end(), &fast);
            EXPECT_EQ(after != nullptr, c.fast) << c.why;
            int64_t general = -2;
            const char* general_end = read_int_field(placed.begin() + 1, placed.line_end(), &general);
            if (after != nullptr) {
                EXPECT_EQ(fast, c.value) << c.why;
                EXPECT_EQ(after, general_end) << c.why;
            }
            // Skips the empty field, where the general reader does not move and no value is
            // expected.
            if (general_end != placed.begin() + 1) {
                EXPECT_EQ(general, c.value) << c.why;
            }
        }
    }
}

// There is no value column: an accepted length is compared bit for bit with what the general
// reader returns.
struct LengthCase {
    std::string_view text;  // starts at the comma
    bool fast;
    const char* why;
};

TEST(SliderFastPath, LengthRoutes) {
    const LengthCase cases[] = {
        {",100", true, "integer at the line end"},
        {",100.5,", true, "fraction"},
        {",0.123456789012", true, "twelve fraction digits"},
        {",7.", true, "point without digits is consumed"},
        {",7.,", true, "point without digits, then comma"},
        {",1234.12345678901", true, "fifteen digits"},
        {",00000001.1234567890", true, "eighteen digits, leading zeros"},
        {",1.0000000000001", true, "thirteen fraction digits: word tail"},
        {",131072", true, "at the bound"},
        {",131072.0000000001", false, "just above the bound"},
        {",200000", false, "above the bound"},
        {",1e3", false, "exponent: read_double_field"},
        {",7.e1", false, "exponent after the point"},
        {",-5", false, "sign"},
        {",000000100", false, "nine integer digits"},
        {",.5", false, "no integer digit"},
        {", 5", false, "blank first"},
        {",1.12345678901234", false, "fourteen fraction digits"},
        {",", false, "empty field at the line end"},
        {",100.5 ,x", true, "trailing blank skipped"},
    };
    for (const LengthCase& c : cases) {
        // The tails would change a number that ends the line: "e5" makes ",100" an exponent form
        // and "99" adds digits. The expected route must stay the same with each of them.
        for (std::string_view tail : {"", "\n", "e5", "99"}) {
            PlacedLine placed(c.text, tail);
            double fast = -1;
            const char* after =
                decode_slider_length(placed.begin(), placed.line_end(), placed.input_end(), &fast);
            EXPECT_EQ(after != nullptr, c.fast) << c.why << " (tail '" << tail << "')";
            double general = -2;
            const char* general_end =
                read_double_field(placed.begin() + 1, placed.line_end(), &general, kLengthBound);
            // Refused rows end here; what the general reader makes of them is not checked.
            if (after != nullptr) {
                EXPECT_EQ(after, general_end) << c.why;
                EXPECT_TRUE(same_bits(fast, general)) << c.why << ": " << fast << " vs " << general;
            }
        }
    }
}

TEST(SliderFastPath, PointWindows) {
    // The cursor column is an offset from the first '|'. x1 and y1 are compared only for rows with
    // two points, and the cursor only for rows with at least one.
    struct Case {
        std::string_view text;  // starts at a '|'
        unsigned points;
        float x0, y0, x1, y1;
        ptrdiff_t cursor;
        const char* why;
    };
    // In the first row the separators sit at offsets 0, 8 and 16, so two points leave the cursor
    // at 16. Its last Y, "012", reads as 12.
    const Case cases[] = {
        {"|123:456|789:012|", 2, 123, 456, 789, 12, 16, "shape 3:3 twice"},
        {"|123:456|7:8|", 1, 123, 456, 0, 0, 8, "3:3, then a 1:1 left for the next pass"},
        {"|123:45|678:90,1", 2, 123, 45, 678, 90, 14, "shape 3:2 twice, list ends"},
        {"|1:2|3:4|", 2, 1, 2, 3, 4, 8, "shape 1:1 twice"},
        {"|0001:0002|", 1, 1, 2, 0, 0, 10, "general shape with leading zeros"},
        {"|12:3456|9999:1,", 2, 12, 3456, 9999, 1, 15, "general shape twice"},
        {"|123:456,", 1, 123, 456, 0, 0, 8, "comma ends the list"},
        {"|12345:1|", 0, 0, 0, 0, 0, 0, "fifth digit"},
        {"|-5:1|", 0, 0, 0, 0, 0, 0, "sign"},
        {"| 12 : 34 |", 0, 0, 0, 0, 0, 0, "blanks"},
        {"|1.5:2|", 0, 0, 0, 0, 0, 0, "fraction"},
        {"|L|100:200,", 0, 0, 0, 0, 0, 0, "segment letter"},
        {"|123:456", 0, 0, 0, 0, 0, 0, "point cut by the line end"},
        {"|123:456:7|", 0, 0, 0, 0, 0, 0, "colon after Y"},
        {"|1:2|3:4:", 1, 1, 2, 0, 0, 4, "second point not terminated"},
    };
    for (const Case& c : cases) {
        // The tail "|" would complete "|123:456" if it were taken as part of the line, so that row
        // must still give 0 points.
        for (std::string_view tail : {"", "|", "1:1|2:2|", "\n"}) {
            PlacedLine placed(c.text, tail);
            PathPoint out[2] = {};
            const char* cursor = nullptr;
            const unsigned n = decode_path_points(placed.begin(), placed.line_end(),
                                                  placed.input_end(), out, &cursor);
            ASSERT_EQ(n, c.points) << c.why << " (tail '" << tail << "')";
            if (n == 0) continue;
            EXPECT_EQ(out[0].X, c.x0) << c.why;
            EXPECT_EQ(out[0].Y, c.y0) << c.why;
            if (n == 2) {
                EXPECT_EQ(out[1].X, c.x1) << c.why;
                EXPECT_EQ(out[1].Y, c.y1) << c.why;
            }
            EXPECT_EQ(cursor - placed.begin(), c.cursor) << c.why;
        }
    }
    // After a segment letter the point behind the letter's '|' goes through
    // the 16-byte window.
    PlacedLine placed("|L|100:200,", "");
    // Offset 2 is the '|' behind the letter. Starting at offset 0 would meet the letter, which is
    // no coordinate.
    PathPoint point{};
    const char* after = decode_path_point16(placed.begin() + 2, placed.line_end(), placed.input_end(),
                                            &point);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(point.X, 100);
    EXPECT_EQ(point.Y, 200);
    EXPECT_EQ(*after, ',');
}

// The general rule also decides at the very end of the input.
TEST(SliderFastPath, TailsAtTheEndOfTheInput) {
    // Needed by the helper's signature only; these few lines set no minimum for the tallies.
    Counters counters;
    for (std::string_view line : {"B|1:1,5", "B|1:2", "B|123:456|789:1", "L|1:1,1,100.25",
                                  "L|1:1,1,7.", "P|12:34|56:78,12"}) {
        expect_line_matches_general(line, "", &counters);
    }
    // The comma is at offset 4, and the single digit behind it is the last byte. A count may end
    // with the line, unlike the point below, which needs a terminator and gives 0.
    PlacedLine ends_in_count("|1:1,5", "");
    int64_t count = 0;
    EXPECT_EQ(decode_slide_count(ends_in_count.begin() + 4, ends_in_count.line_end(),
                                 ends_in_count.input_end(), &count),
              ends_in_count.line_end());
    EXPECT_EQ(count, 5);
    PlacedLine ends_in_point("|1:2", "");
    PathPoint two[2];
    const char* cursor = nullptr;
    EXPECT_EQ(decode_path_points(ends_in_point.begin(), ends_in_point.line_end(),
                                 ends_in_point.input_end(), two, &cursor),
              0u);
}

// Every prefix of a few tails, each followed by bytes that would complete or
// change a number if they were read: the line end must cut every value.
TEST(SliderFastPath, EveryCutOfTheLineMatchesTheGeneralReaders) {
    Counters counters;
    const std::string_view lines[] = {
        "B|123:456|789:12|1:2|3:4|0001:9999,1,100.5,2|0,0:0|0:0,0:0:0:0:",
        "L|12:3|45:6789,12,0.123456789012,0",
        "P|1:1|22:22|333:333,1234567,7.,x",
    };
    const std::string_view tails[] = {":", "|", ",", "5", "5:5|", "55,", ".5", "e1", "\n"};
    for (std::string_view line : lines) {
        // Starts at 1, so the empty line is left out, and ends with the uncut line.
        for (size_t cut = 1; cut <= line.size(); ++cut) {
            for (std::string_view tail : tails) {
                expect_line_matches_general(line.substr(0, cut), tail, &counters);
            }
        }
    }
}

// Generated slider tails: mostly plain points, with every form the fast
// routes must hand back to the general readers mixed in.
std::string random_coordinate(TextRandom& r) {
    // Twelve of the twenty values fall through to the default, one to four plain digits. The eight
    // numbered cases are forms the coordinate route has to refuse.
    switch (r.below(20)) {
        case 0: return r.digits(5 + r.below(4));
        case 1: return "-" + r.digits(1 + r.below(4));
        case 2: return " " + r.digits(1 + r.below(3)) + " ";
        case 3: return r.digits(1 + r.below(3)) + "." + r.digits(r.below(3));
        case 4: return r.digits(1 + r.below(2)) + "e" + r.digits(1);
        case 5: return "+" + r.digits(1 + r.below(3));
        case 6: return "";
        case 7: return "131072";
        default: return r.digits(1 + r.below(4));
    }
}

std::string random_decimal(TextRandom& r) {
    std::string s;
    switch (r.below(12)) {
        case 0: return "-" + r.digits(1 + r.below(3));
        // At least nine integer digits, one more than the longest integer part among the lengths
        // expected to take the fast route.
        case 1: return r.digits(9 + r.below(3));
        case 2: return r.digits(1 + r.below(3)) + "e" + r.digits(1 + r.below(2));
        case 3: return " " + r.digits(1 + r.below(3)) + " ";
        case 4: return "." + r.digits(1 + r.below(3));
        // Nine or more fraction digits, so the results fall on both sides of the limit of
        // thirteen.
        case 5: return r.digits(1 + r.below(8)) + "." + r.digits(9 + r.below(7));
        case 6: return "";
        default:
            s = r.digits(1 + r.below(6));
            // The fraction may be empty, which gives forms such as "7." with a point and no
            // digits.
            if (r.chance(70)) s += "." + r.digits(r.below(10));
            return s;
    }
}

std::string random_slider_tail(TextRandom& r) {
    std::string line(1, r.pick("BCLP"));
    if (r.chance(10)) line += r.digits(1);
    // Now and then a list longer than one 64-byte classification.
    const uint64_t points = 1 + r.below(r.chance(15) ? 16 : 6);
    for (uint64_t i = 0; i < points; ++i) {
        line += '|';
        // A letter in mid-list, as in "|L|100:200", makes the point at the first '|' not plain.
        // Decoding has to resume at the '|' behind the letter.
        if (r.chance(10)) {
            line += r.pick("BCLP");
            line += '|';
        }
        line += random_coordinate(r);
        line += ':';
        line += random_coordinate(r);
    }
    line += ',';
    switch (r.below(6)) {
        // One to nine digits, to cover both sides of the seven-digit limit of the slide count.
        case 0: line += r.digits(1 + r.below(9)); break;
        case 1: line += random_coordinate(r); break;
        default: line += r.digits(1 + r.below(2)); break;
    }
    if (r.chance(80)) {
        line += ',';
        line += random_decimal(r);
        // The extra fields bring more ':', '|' and ',' bytes, and so more positions where the
        // decoders are tried.
        if (r.chance(30)) line += ",2|0,0:0|1:0,0:0:0:0:";
    }
    // Cut the line somewhere now and then, so that numbers run into its end.
    if (r.chance(25)) line.resize(1 + r.below(line.size()));
    return line;
}

TEST(SliderFastPath, GeneratedTailsMatchTheGeneralReaders) {
    // A fixed seed, so a failing line comes up again on the next run.
    TextRandom r(0x5eed0201);
    const uint64_t lines = 6000 * zembra_test::equivalence_rounds(1);
    Counters counters;
    for (uint64_t i = 0; i < lines; ++i) {
        expect_line_matches_general(random_slider_tail(r), zembra_test::random_tail(r),
                                   &counters);
        // A failed ASSERT in the helper only leaves the helper. Without this return the loop would
        // go on and bury the first mismatch under later ones.
        if (HasFailure()) return;
    }
    // Each route fired often enough for the comparison to mean something.
    EXPECT_GT(counters.points_two, lines / 10);
    EXPECT_GT(counters.points_one, lines / 10);
    // These minimums exceed the number of lines because one line offers several separators, and
    // each can add to the tally.
    EXPECT_GT(counters.point16, lines);
    EXPECT_GT(counters.x, lines);
    EXPECT_GT(counters.y, lines);
    EXPECT_GT(counters.slides, lines / 2);
    EXPECT_GT(counters.length, lines / 4);
    EXPECT_GT(counters.lists, lines / 10);
}

}  // namespace
}  // namespace zembra
