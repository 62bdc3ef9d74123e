// [HitObjects] lines: records per kind, routes and their counters, combo
// fields across lines and sections, the capacity rule, hit-sample texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "hit_object_harness.h"
#include "hitobjects/colon_lists.h"
#include "hitobjects/fast_shape.h"

namespace zembra_test {
namespace {

// Checks how [HitObjects] text becomes stored records, first line by line and then over whole
// sections, and finally calls the fast column decoder and the colon list check directly.
// check_case runs one table row on a fresh HitObjectRun, compares the counters and, for an
// accepted line, the stored record. The section tests look at what lines leave behind for later
// ones: combo state, counts and used capacity. The route counters and the rejection counter are
// separate, so a line can count on the fast or general route and still be rejected.
enum class Route { Fast, General, Neither };
// Null and AtLineEnd are both empty samples and differ only in the data pointer: no view at all,
// or a view of size 0 placed at the end of the line.
enum class Sample { Null, AtLineEnd, Text };

// Rows fill this by position, so the order of the members matters: x, y, type, hit sound, time,
// end time, new combo, combo skip.
struct Want {
    float x, y;
    int32_t type, hit_sound;
    double time, end_time;
    uint8_t new_combo, combo_skip;
};

struct ObjectCase {
    std::string_view line;
    int32_t version;
    // Independent of accepted. "1,2,3,16,0" has the fast shape and counts there, yet it is
    // rejected because its type has no kind bit.
    Route route;
    bool accepted;
    // Left as {} in rejected rows, where check_case returns before reading it.
    Want want;
    Sample sample;
    // Used only with Sample::Text; the other two kinds are checked through the pointer and size.
    std::string_view sample_text;
    const char* why;
};

constexpr Route F = Route::Fast;
constexpr Route G = Route::General;
constexpr Route N = Route::Neither;

// The input may hold more than the line, such as a terminator. Expected positions are therefore
// taken from c.line, so one row serves both inputs.
void check_case(const ObjectCase& c, std::string_view input) {
    const std::string why = std::string(c.why) + ": '" + std::string(c.line) + "'";
    // A new run for each call matters for the combo columns as well as the counters: its first
    // object starts a combo even without the combo bit, unless it is a spinner or a hold note.
    HitObjectRun run(c.version);
    // The input ends right at an unreadable page, so a read past its last byte stops the test
    // instead of going unnoticed.
    GuardedBuffer buf(input);
    run.read(buf);
    const zembra::Beatmap& m = run.fx.map;
    EXPECT_EQ(m.FastObjectLines, c.route == Route::Fast ? 1u : 0u) << why;
    // For Route::Neither both counters must be 0; the line then shows up only in RejectedLines.
    EXPECT_EQ(m.GeneralObjectLines, c.route == Route::General ? 1u : 0u) << why;
    EXPECT_EQ(m.RejectedLines, c.accepted ? 0u : 1u) << why;
    EXPECT_EQ(run.counts.HitObjects, c.accepted ? 1u : 0u) << why;
    // Holds for rejected lines too: a bad line is passed over and does not stop the reader.
    EXPECT_EQ(run.stop, buf.end()) << why;
    EXPECT_TRUE(run.fx.canaries_intact()) << why;
    // The checks above do not end the function when they fail, so the count is tested again here.
    // Without it, object(0) could be compared although nothing was stored in it.
    if (!c.accepted || run.counts.HitObjects != 1) return;

    const zembra::HitObject& o = run.object(0);
    EXPECT_EQ(o.X, c.want.x) << why;
    EXPECT_EQ(o.Y, c.want.y) << why;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check. The row "-0.5,-0"
    // depends on it, since truncation must give +0 for both positions.
    EXPECT_EQ(std::signbit(o.X), std::signbit(c.want.x)) << why << ": sign of x";
    EXPECT_EQ(std::signbit(o.Y), std::signbit(c.want.y)) << why << ": sign of y";
    EXPECT_EQ(o.Type, c.want.type) << why;
    EXPECT_EQ(o.HitSound, c.want.hit_sound) << why;
    EXPECT_EQ(o.Time, c.want.time) << why;
    EXPECT_EQ(o.EndTime, c.want.end_time) << why;
    EXPECT_EQ(o.NewCombo, c.want.new_combo) << why;
    EXPECT_EQ(o.ComboSkip, c.want.combo_skip) << why;
    // The circle bit wins over the slider bit. Type 6 gives 6 & 3 = 2, a slider, while type 3
    // gives 3 and is a circle.
    const bool slider = (o.Type & 3) == 2;
    // A run holds a single object here, so its slider can only have index 0; other kinds must
    // store -1.
    EXPECT_EQ(o.SliderIndex, slider ? 0 : -1) << why;
    switch (c.sample) {
        case Sample::Null:
            EXPECT_EQ(o.HitSample.data, nullptr) << why;
            EXPECT_EQ(o.HitSample.size, 0u) << why;
            break;
        case Sample::AtLineEnd:
            // The exact address is compared, not just the empty size. With "\r\n" after the line
            // the view must point at the carriage return, not at the end of the input.
            EXPECT_EQ(o.HitSample.data, buf.data() + c.line.size()) << why;
            EXPECT_EQ(o.HitSample.size, 0u) << why;
            break;
        case Sample::Text:
            EXPECT_EQ(view_text(o.HitSample), c.sample_text) << why;
            break;
    }
}

// Rows for the two routes often describe the same object written differently, such as "256,192"
// and "256.0,192", and expect the same record. This ties the general route to the results of the
// fast one.
TEST(HitObjectLine, Table) {
    // The type column is a set of bits. 53 is 32 + 16 + 4 + 1: a circle with the new combo bit 4,
    // and the bits above it give the skip, 53 >> 4 = 3. 49 lacks the 4, so its skip is 0, and its
    // NewCombo of 1 comes only from being the first object. Spinners (8) take the position 256,192
    // whatever the line says, and an end time before the start is raised to the start.
    const ObjectCase cases[] = {
        // Circles.
        {"256,192,1000,1,0", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0}, Sample::Null, "",
         "plain circle, first object starts a combo"},
        {" 256,192,1000,1,0", 14, G, true, {256, 192, 1, 0, 1000, 1000, 1, 0}, Sample::Null, "",
         "leading blank leaves the fast shape"},
        {"256.0,192,1000,1,0", 14, G, true, {256, 192, 1, 0, 1000, 1000, 1, 0}, Sample::Null, "",
         "fraction in x leaves the fast shape"},
        {"256,192,1000,1,0 ", 14, G, true, {256, 192, 1, 0, 1000, 1000, 1, 0}, Sample::Null, "",
         "trailing blank after the hit sound"},
        {"256,192,1000,1,0,0:0:0:0:", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0},
         Sample::Text, "0:0:0:0:", "commonest circle ending"},
        {"256,192,1000,1,0,0:0:0:0:x", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0},
         Sample::Text, "0:0:0:0:x", "free text after the fourth colon"},
        {"256,192,1000,1,0,1:2:3:40:x.wav,junk", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0},
         Sample::Text, "1:2:3:40:x.wav", "the sample ends at the next comma"},
        {"256,192,1000,1,0,1:2:3:40:", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0},
         Sample::Text, "1:2:3:40:", "two-digit volume, accepted without reading numbers"},
        {"256,192,1000,1,0,1:2:3:4x:", 14, F, false, {}, Sample::Null, "",
         "the two-digit volume shape with a letter in the volume"},
        {"256,192,1000,1,0,1:2:3:40", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0},
         Sample::Text, "1:2:3:40", "a volume that ends the sample"},
        {"256,192,1000,1,0,", 14, F, true, {256, 192, 1, 0, 1000, 1000, 1, 0}, Sample::AtLineEnd,
         "", "empty sample column is a view at the line end"},
        {"256,192,1000,1,0,0", 14, F, false, {}, Sample::Null, "", "sample of one integer"},
        {"256,192,1000,1,0,0:0:", 14, F, false, {}, Sample::Null, "", "sample missing its third integer"},
        {"256,192,1000,1,0;", 14, N, false, {}, Sample::Null, "", "hit sound followed by junk"},
        {"1,2,3,1,0:x", 14, N, false, {}, Sample::Null, "", "colon after the hit sound"},
        {"1,2,3,1,0 ,x", 14, G, false, {}, Sample::Null, "", "valid columns, bad sample"},
        {"100.7,-20.2,5,1,0", 14, G, true, {100, -20, 1, 0, 5, 5, 1, 0}, Sample::Null, "",
         "positions truncated below version 128"},
        {"100.7,-20.2,5,1,0", 127, G, true, {100, -20, 1, 0, 5, 5, 1, 0}, Sample::Null, "",
         "127 still truncates"},
        {"100.7,-20.2,5,1,0", 128, G, true, {100.7f, -20.2f, 1, 0, 5, 5, 1, 0}, Sample::Null, "",
         "fractions kept from 128"},
        {"-0.5,-0,5,1,0", 14, G, true, {0, 0, 1, 0, 5, 5, 1, 0}, Sample::Null, "",
         "truncation through int32 gives +0"},
        {"131072,-131072,5,1,0", 128, G, true, {131072, -131072, 1, 0, 5, 5, 1, 0}, Sample::Null,
         "", "position bound is inclusive"},
        {"131073,0,5,1,0", 14, N, false, {}, Sample::Null, "", "x beyond the bound"},
        {"1000,192,5,1,0", 14, G, true, {1000, 192, 1, 0, 5, 5, 1, 0}, Sample::Null, "",
         "x of four digits"},
        {"-1,2,3,1,0", 14, G, true, {-1, 2, 1, 0, 3, 3, 1, 0}, Sample::Null, "", "signed x"},
        {"1,2,3,1,100", 14, G, true, {1, 2, 1, 100, 3, 3, 1, 0}, Sample::Null, "",
         "hit sound of three digits"},
        {"1,2,3,1,+5", 14, G, true, {1, 2, 1, 5, 3, 3, 1, 0}, Sample::Null, "", "signed hit sound"},
        {"1,2,3,3,0", 14, F, true, {1, 2, 3, 0, 3, 3, 1, 0}, Sample::Null, "",
         "circle and slider bits: a circle"},
        {"1,2,3,53,0", 14, F, true, {1, 2, 53, 0, 3, 3, 1, 3}, Sample::Null, "",
         "new combo with skip 3"},
        {"1,2,3,49,0", 14, F, true, {1, 2, 49, 0, 3, 3, 1, 0}, Sample::Null, "",
         "skip bits without new combo are not a skip"},
        {"1,2,3,16,0", 14, F, false, {}, Sample::Null, "", "no kind bit"},
        {"0,0,2147483647,1,0", 14, F, true, {0, 0, 1, 0, 2147483647.0, 2147483647.0, 1, 0},
         Sample::Null, "", "largest time on the fast route"},
        {"1,2,3000000000,1,0", 14, N, false, {}, Sample::Null, "",
         "fast shape with a time beyond the range counts nowhere"},
        {"1,2,12345678901,1,0", 14, N, false, {}, Sample::Null, "", "eleven-digit time"},
        {"1,2,-2147483647,1,0", 14, G, true, {1, 2, 1, 0, -2147483647.0, -2147483647.0, 1, 0},
         Sample::Null, "", "lowest time"},
        {"1,2,3.25,1,0", 14, G, true, {1, 2, 1, 0, 3.25, 3.25, 1, 0}, Sample::Null, "",
         "fractional time"},
        {"1,2,3,1,0\x0b", 14, G, true, {1, 2, 1, 0, 3, 3, 1, 0}, Sample::Null, "",
         "vertical tab is a blank of the number readers"},
        {"1,2,3,1", 14, N, false, {}, Sample::Null, "", "hit sound missing"},
        {"1,2,3,1,", 14, N, false, {}, Sample::Null, "", "hit sound empty"},
        // Spinners.
        {"1,2,3000,12,0,5000", 14, F, true, {256, 192, 12, 0, 3000, 5000, 1, 0}, Sample::AtLineEnd, "",
         "spinner with new combo bit: position replaced"},
        {"1,2,3000,8,0,2000", 14, F, true, {256, 192, 8, 0, 3000, 3000, 0, 0}, Sample::AtLineEnd, "",
         "end before start becomes the start; no combo bit"},
        {"1,2,3000,8,0,4000,0:0:0:0:", 14, F, true, {256, 192, 8, 0, 3000, 4000, 0, 0},
         Sample::Text, "0:0:0:0:", "spinner with sample"},
        {"1,2,3000,8,0,4000", 14, F, true, {256, 192, 8, 0, 3000, 4000, 0, 0}, Sample::AtLineEnd, "",
         "spinner without sample column: empty view at the line end"},
        {"1,2,3000,8,0", 14, F, false, {}, Sample::Null, "", "spinner without end time"},
        {"1,2,3000,8,0,", 14, F, false, {}, Sample::Null, "", "spinner with empty end time"},
        {"1,2,3000,8,0,4000x", 14, F, false, {}, Sample::Null, "", "junk after the end time"},
        {"1,2,3000,8,0,4000,0", 14, F, false, {}, Sample::Null, "", "bad spinner sample"},
        {"1,2,3000,1000,0", 14, G, false, {}, Sample::Null, "",
         "type 1000 has the spinner bit, four digits leave the fast shape"},
        // Hold notes.
        {"64,192,500,128,0,900:0:0:0:0:", 14, F, true, {64, 192, 128, 0, 500, 900, 0, 0},
         Sample::Text, "0:0:0:0:", "hold note with end time and sample"},
        {"64,192,500,128,0", 14, F, true, {64, 192, 128, 0, 500, 500, 0, 0}, Sample::Null, "",
         "hold note without end time"},
        {"64,192,500,128,0,", 14, F, true, {64, 192, 128, 0, 500, 500, 0, 0}, Sample::Null, "",
         "hold note with a lone comma"},
        {"64,192,500,128,0,900", 14, F, true, {64, 192, 128, 0, 500, 900, 0, 0}, Sample::AtLineEnd,
         "", "end time ends the line"},
        {"64,192,500,128,0,900,anything", 14, F, true, {64, 192, 128, 0, 500, 900, 0, 0},
         Sample::Null, "", "a comma after the end time ends the column"},
        {"64,192,500,132,0,300", 14, F, true, {64, 192, 132, 0, 500, 500, 0, 0}, Sample::AtLineEnd,
         "", "end before start; new combo bit ignored"},
        {"64,192,500,128,0,900;", 14, F, false, {}, Sample::Null, "", "junk after the end time"},
        {"64,192,500,128,0,900:0", 14, F, false, {}, Sample::Null, "", "bad hold sample"},
        {"64,192,500,128,0,,", 14, F, false, {}, Sample::Null, "", "empty end time before a comma"},
        // Sliders (their tails are covered in depth elsewhere).
        {"1,2,3,2,0,L|5:6,1", 14, F, true, {1, 2, 2, 0, 3, 0, 1, 0}, Sample::Null, "",
         "slider: end time 0, slider index set"},
        {"1,2,3,6,0,L|5:6,1,0,,,0:0", 14, F, true, {1, 2, 6, 0, 3, 0, 1, 0}, Sample::Text, "0:0",
         "slider sample comes from the tail"},
        {"1,2,3,2,0", 14, F, false, {}, Sample::Null, "", "slider without a tail"},
        {"1,2,3,2,0,", 14, F, false, {}, Sample::Null, "", "slider with an empty tail"},
    };
    for (const ObjectCase& c : cases) {
        // With no terminator, the last byte of the line is also the last readable one, so this
        // pass catches reading ahead.
        check_case(c, c.line);
        // The same line with a terminator and more input after it reads alike.
        check_case(c, std::string(c.line) + "\r\n");
    }
}

// Blank and comment lines are skipped without counting. "[x" has no closing bracket and counts as
// a rejected line, while "[Events]" ends the section, so the circle after it is not read. The lone
// "\r" before the header must end the hold note's line.
TEST(HitObjectSection, TimeOffsetWalkAndHeader) {
    GuardedBuffer buf(
        "1,2,100,1,0\n"
        "\n"
        "  // comment\n"
        " \t \r\n"
        "[x\n"
        "1,2,300,8,0,200\n"
        "1,2,400,128,0\r"
        "[Events]\n"
        "1,2,500,1,0\n");
    // The offset reaches the reader through the parse state that read fills in, separately from
    // the format version given here.
    HitObjectRun run(4);
    run.read(buf, 24);
    // Fatal on purpose: the checks below index three records, which are filled only if this count
    // is right.
    ASSERT_EQ(run.counts.HitObjects, 3u);
    EXPECT_EQ(run.object(0).Time, 124);
    EXPECT_EQ(run.object(0).EndTime, 124);
    EXPECT_EQ(run.object(1).Time, 324);
    // The written end time 200 becomes 224 with the offset, which is still before the start of
    // 324, so the end is raised to 324.
    EXPECT_EQ(run.object(1).EndTime, 324) << "offset added to the end time before the comparison";
    EXPECT_EQ(run.object(2).EndTime, 424) << "hold note without end time";
    EXPECT_EQ(run.fx.map.RejectedLines, 1u) << "'[x'";
    EXPECT_EQ(run.fx.map.FastObjectLines, 3u);
    EXPECT_EQ(run.fx.map.GeneralObjectLines, 0u);
    // The reader stops on the first byte of the header and does not consume it, so the caller can
    // still read the section name.
    EXPECT_EQ(std::string_view(run.stop, 8), "[Events]");
}

// An object starts a combo if it has the combo bit, is the first of the parse, or follows a stored
// spinner. Two kinds differ: a spinner looks only at its own bit, and a hold note never starts a
// combo. The hold note also clears what the spinner before it left, so the circle after it gets 0.
// The order of the rows is thus part of the test.
TEST(HitObjectSection, CombosFollowThePreviousStoredObject) {
    // Each row: the line and its expected NewCombo, ComboSkip.
    struct Step {
        std::string_view line;
        uint8_t new_combo, combo_skip;
        const char* why;
    };
    const Step steps[] = {
        {"1,1,1,1,0", 1, 0, "first object of the parse"},
        {"1,1,2,1,0", 0, 0, "plain circle"},
        {"1,1,3,8,0,5", 0, 0, "spinner without combo bit"},
        {"bad line", 0, 0, "(rejected: leaves the flag alone)"},
        {"1,1,4,1,0", 1, 0, "circle after a spinner"},
        {"1,1,5,2,0,L|2:2,1", 0, 0, "slider after a circle"},
        {"1,1,6,12,0,7", 1, 0, "spinner with combo bit, skip bits not kept"},
        {"1,1,7,128,0", 0, 0, "hold note after a spinner never starts a combo"},
        {"1,1,8,1,0", 0, 0, "the hold note cleared the flag"},
        {"1,1,9,8,0,9", 0, 0, "spinner ends the first section"},
    };
    std::string first;
    // The rows are joined into one section because the combo state passes from line to line;
    // reading them separately would test something else.
    for (const Step& s : steps) first += std::string(s.line) + "\n";
    HitObjectRun run(14);
    // The buffer is a temporary and is gone after this statement. stop and the sample views point
    // into the input, so only values copied into the records may be checked afterwards.
    run.read(GuardedBuffer(first));
    // Ten rows minus the rejected one.
    ASSERT_EQ(run.counts.HitObjects, 9u);
    size_t i = 0;
    for (const Step& s : steps) {
        // The rejected row stored nothing, so i must not advance; from here on the row number and
        // the object index differ by one.
        if (s.line == "bad line") continue;
        EXPECT_EQ(run.object(i).NewCombo, s.new_combo) << s.why;
        EXPECT_EQ(run.object(i).ComboSkip, s.combo_skip) << s.why;
        ++i;
    }
    // A second section starts from the last stored object: a spinner.
    run.read(GuardedBuffer("1,1,10,1,0\n1,1,11,1,0"));
    ASSERT_EQ(run.counts.HitObjects, 11u);
    // The counts run on across reads, so the new objects are 9 and 10. Object 9 has type 1 without
    // the combo bit and starts a combo only because object 8, from the earlier read, was a
    // spinner.
    EXPECT_EQ(run.object(9).NewCombo, 1);
    EXPECT_EQ(run.object(10).NewCombo, 0);
}

// Eight lines count and the comment does not. Four are fast, two general and two neither; seen the
// other way, two are stored and six rejected. Both sums must give 8. The pair "1,2,3,16,0" and "
// 1,2,3,16,0" differs only in the leading blank, and that alone moves it from one route to the
// other.
TEST(HitObjectSection, RouteCountersAddUpOverASection) {
    GuardedBuffer buf(
        "1,2,3,1,0\n"              // fast, stored
        "1,2,3,16,0\n"             // fast, rejected later
        "1,2,3,2,0\n"              // fast, rejected later (slider without tail)
        "1.5,2,3,1,0\n"            // general, stored
        "1,2,3,1,0,x\n"            // fast, rejected sample
        " 1,2,3,16,0\n"            // general, rejected later
        "1,2,3000000000,1,0\n"     // fast shape, time out of range: neither
        "1,2,x,1,0\n"              // neither
        "// only a comment\n");
    HitObjectRun run(14);
    run.read(buf);
    EXPECT_EQ(run.fx.map.FastObjectLines, 4u);
    EXPECT_EQ(run.fx.map.GeneralObjectLines, 2u);
    EXPECT_EQ(run.fx.map.RejectedLines, 6u);
    EXPECT_EQ(run.counts.HitObjects, 2u);
}

// The route is counted once the common columns are read, and the capacity is checked after that. A
// line that fails in those columns, such as the last one with its time out of range, counts on no
// route even when the array is full.
TEST(HitObjectSection, FullArrayRejectsAfterTheCommonColumns) {
    // Capacity 1: the first circle fits; the slider and the general line
    // after it still count on their routes but write nothing.
    Capacities caps;
    // Only the object array is limited; the slider and path arrays keep their default capacities.
    caps.hit_objects = 1;
    HitObjectRun run(128, caps);
    run.read(GuardedBuffer("1,2,3,1,0\n1,2,4,2,0,B|5:6|L|7:8,1\n 1,2,5,1,0\n1,2,3000000000,1,0\n"));
    EXPECT_EQ(run.counts.HitObjects, 1u);
    // These three stay 0 because the slider is refused for want of an object slot before its tail
    // stores anything.
    EXPECT_EQ(run.counts.Sliders, 0u);
    EXPECT_EQ(run.counts.PathPoints, 0u);
    EXPECT_EQ(run.counts.PathSegments, 0u);
    // The stored circle and the refused slider. The line with the leading blank is the general
    // one, and the three lines after the circle are the rejected ones.
    EXPECT_EQ(run.fx.map.FastObjectLines, 2u);
    EXPECT_EQ(run.fx.map.GeneralObjectLines, 1u);
    EXPECT_EQ(run.fx.map.RejectedLines, 3u);
    // Nothing of the slider reached its arrays, not even past the counts.
    EXPECT_TRUE(sentinel_bytes(run.fx.path_points.storage.data(), sizeof(zembra::PathPoint)));
    EXPECT_TRUE(sentinel_bytes(run.fx.sliders.storage.data(), sizeof(zembra::Slider)));
    EXPECT_TRUE(run.fx.canaries_intact());

    // With no room at all even the first object is refused, but its route still counts, just as
    // for a line that arrives when the array is full.
    HitObjectRun none(14, Capacities::all(0));
    none.read(GuardedBuffer("1,2,3,1,0\n"));
    EXPECT_EQ(none.counts.HitObjects, 0u);
    EXPECT_EQ(none.fx.map.FastObjectLines, 1u);
    EXPECT_EQ(none.fx.map.RejectedLines, 1u);
    EXPECT_TRUE(none.fx.canaries_intact());
}

// The fast shape is five unsigned columns with single commas between them. The rows put the limits
// at three digits for x and type, ten for time and two for the hit sound, which must be followed
// by a comma or the line end. Only the shape is judged: 9999999999 decodes here, and the range of
// the time is a matter for the reader.
TEST(FastColumns, ShapeAndValues) {
    struct Case {
        std::string_view line;
        bool fast;
        uint64_t x, y, time, type, hit_sound;
        // Offset from the start of the line to the byte that ended the hit sound. For
        // "256,192,12345,1,0" it is 17, the length of the line; with ",x" after a six-digit time
        // it is 18, the comma.
        size_t terminator;
        const char* why;
    };
    const Case cases[] = {
        {"256,192,12345,1,0", true, 256, 192, 12345, 1, 0, 17, "commonest widths"},
        {"256,192,123456,1,0,x", true, 256, 192, 123456, 1, 0, 18, "ends on a comma"},
        {"99,5,9999999999,128,12", true, 99, 5, 9999999999u, 128, 12, 22, "widest time and type"},
        {"0,0,0,0,0", true, 0, 0, 0, 0, 0, 9, "narrowest"},
        {"1000,192,5,1,0", false, 0, 0, 0, 0, 0, 0, "x of four digits"},
        {"1,2,3,1000,0", false, 0, 0, 0, 0, 0, 0, "type of four digits"},
        {"1,2,3,1,100", false, 0, 0, 0, 0, 0, 0, "hit sound of three digits"},
        {"1,2,12345678901,1,0", false, 0, 0, 0, 0, 0, 0, "time of eleven digits"},
        {"-1,2,3,1,0", false, 0, 0, 0, 0, 0, 0, "sign"},
        {"1,,3,1,0", false, 0, 0, 0, 0, 0, 0, "empty column"},
        {"1,2,3,1,0 ,x", false, 0, 0, 0, 0, 0, 0, "blank after the hit sound"},
        {"1,2,3,1,0:x", false, 0, 0, 0, 0, 0, 0, "colon after the hit sound"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.line);
        zembra::FastColumnValues fc{};
        // The same call covers both outcomes, and a mismatch ends the test, so columns are not
        // compared for a line that failed to decode.
        ASSERT_EQ(zembra::decode_fast_columns_by_definition(buf.data(), buf.end(), &fc), c.fast)
            << c.why;
        // Refused rows carry zeros as fillers, and the test says nothing about what fc holds after
        // a refusal.
        if (!c.fast) continue;
        EXPECT_EQ(fc.x, c.x) << c.why;
        EXPECT_EQ(fc.y, c.y) << c.why;
        EXPECT_EQ(fc.time, c.time) << c.why;
        EXPECT_EQ(fc.type, c.type) << c.why;
        EXPECT_EQ(fc.hit_sound, c.hit_sound) << c.why;
        EXPECT_EQ(fc.terminator, buf.data() + c.terminator) << c.why;
    }
    // Bytes after the line end never extend a column.
    GuardedBuffer buf("1,2,3,1,0123,x");
    zembra::FastColumnValues fc{};
    // The line end is set at offset 10, in the middle of "0123". The hit sound is then "01", which
    // gives 1; taking in the digits behind it would make four and break the fast shape.
    ASSERT_TRUE(zembra::decode_fast_columns_by_definition(buf.data(), buf.data() + 10, &fc));
    EXPECT_EQ(fc.hit_sound, 1u);
    EXPECT_EQ(fc.terminator, buf.data() + 10);
}

// The flag selects the form: false is long, true is short. Both need at least two integers in
// range unless the text is empty. The short form stops after the second colon, so "1:2:3:4x"
// passes it, while the long form goes on to the fourth integer and refuses the x. After a fourth
// colon the long form takes any text, such as a file name.
TEST(CheckColonList, BothForms) {
    struct Case {
        std::string_view text;
        bool long_form, short_form;
        const char* why;
    };
    const Case cases[] = {
        {"", true, true, "empty"},
        {"0:0", true, true, "two integers"},
        {"0:0:0", true, true, "three integers"},
        {"0:0:0:0", true, true, "four integers"},
        {"0:0:0:0:", true, true, "four integers each followed by a colon"},
        {"1:2:0:70:hit.wav", true, true, "file name after the fourth colon"},
        {"0", false, false, "one integer"},
        {"0:", false, false, "one integer and a colon"},
        {"0:0:", false, true, "short form stops after the second colon"},
        {"0:0:x", false, true, "short form does not look at the third field"},
        {"a:b", false, false, "not integers"},
        {" 12 : -3 ", true, true, "blanks and a sign around the integers"},
        {"1:2:3:4x", false, true, "junk after the fourth integer; the short form never gets there"},
        {"2147483648:0", false, false, "integer beyond the range"},
        {"-2147483647:0", true, true, "lowest integer"},
        {"12:34:56:78:", true, true, "multi-digit four-list"},
        {"123456789:1:2:3:x", true, true, "nine digits followed by a colon"},
        {"1234567890:1:2:3:", true, true, "ten digits, still in range"},
        {"9999999999:1:2:3:", false, false, "ten digits beyond the range"},
        {"1:2:3:45", true, true, "the fourth integer runs to the end"},
        {"1:2: 3:4:", true, true, "a blank inside a plain-looking list"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        // For the empty row the view starts right at the unreadable page, so the check must look
        // at the size before it reads a byte.
        const zembra::StrView v{buf.data(), buf.size()};
        EXPECT_EQ(zembra::check_colon_list(v, false), c.long_form) << c.why << " (long)";
        EXPECT_EQ(zembra::check_colon_list(v, true), c.short_form) << c.why << " (short)";
    }
}

}  // namespace
}  // namespace zembra_test
