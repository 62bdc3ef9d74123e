// [TimingPoints]: the line grammar, the beat length reader and the section
// loop with its counters and capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "sections/section_readers.h"
#include "sections/timing_points.h"
#include "support/beatmap_fixture.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

using zembra_test::BeatmapFixture;
using zembra_test::Capacities;
using zembra_test::GuardedBuffer;

// Needs a quiet NaN because the tests pass it around as data and ask isnan about the result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Expected fields; Time without offset.
struct Point {
    double time;
    double beat_length;  // NaN compares by isnan
    int32_t meter, sample_set, sample_index, volume;
    uint8_t uninherited;
    int32_t effects;
};

// Compares all eight fields with EXPECT rather than ASSERT, so one wrong line reports each column
// that differs. The why text goes into each message because the same checks serve many table rows.
void expect_point(const TimingPoint& got, const Point& want, const std::string& why) {
    EXPECT_EQ(got.Time, want.time) << why;
    // NaN is unequal even to itself, so EXPECT_EQ would fail on a right answer. The sign is
    // checked apart because isnan accepts either one, and the row '-nAn' wants its minus dropped.
    if (std::isnan(want.beat_length)) {
        EXPECT_TRUE(std::isnan(got.BeatLength)) << why;
        EXPECT_FALSE(std::signbit(got.BeatLength)) << why << ": the NaN is positive";
    } else {
        EXPECT_EQ(got.BeatLength, want.beat_length) << why;
    }
    EXPECT_EQ(got.Meter, want.meter) << why;
    EXPECT_EQ(got.SampleSet, want.sample_set) << why;
    EXPECT_EQ(got.SampleIndex, want.sample_index) << why;
    EXPECT_EQ(got.Volume, want.volume) << why;
    EXPECT_EQ(got.Uninherited, want.uninherited) << why;
    EXPECT_EQ(got.Effects, want.effects) << why;
}

// Runs one line through parse_timing_point_line as the section loop does,
// the line ending at the very end of readable memory.
bool parse_line(std::string_view line, TimingPoint* tp) {
    GuardedBuffer buf(line);
    // The mask has one bit per byte and so covers at most 64 bytes; a longer line gets 0, which
    // leaves the parser to look for the commas itself. The line end is also passed as the input
    // end, because the line is all the buffer holds.
    const uint64_t mask = buf.size() <= 64 ? comma_mask64(buf.data(), buf.end(), buf.end()) : 0;
    return parse_timing_point_line(buf.data(), buf.end(), mask, 0, tp);
}

// want is looked at only when accepted is true, so rejected rows leave it as {}.
struct LineCase {
    std::string_view line;
    bool accepted;
    Point want;
    const char* why;
};

constexpr Point kDefaults{0, 500, 4, 0, 0, 100, 1, 0};

TEST(TimingPointLine, Table) {
    const Point full{1000, 333.33, 4, 2, 1, 60, 1, 0};
    const LineCase cases[] = {
        {"0,500", true, kDefaults, "only the required columns: every default"},
        {"0", false, {}, "the beat length is required"},
        {"1000,333.33,4,2,1,60,1,0", true, full, "all eight columns"},
        {" 1000 , 333.33 ,4,2,1,60,1,0", true, full, "blanks around the first two numbers"},
        {"1000,333.33, 4\t,2,1,60,1,0", true, full, "blanks around an integer column"},
        {"1000,333.33,4 4,2,1,60,1,0", false, {}, "a blank inside an integer column"},
        {"2000,-100,4,2,0,70,0,1", true, {2000, -100, 4, 2, 0, 70, 0, 1}, "inherited point"},
        {"100,NaN,4,0,0,100,0,0", true, {100, kNaN, 4, 0, 0, 100, 0, 0}, "NaN beat length, inherited"},
        {"100,-nAn,4,0,0,100,0,0", true, {100, kNaN, 4, 0, 0, 100, 0, 0}, "signed NaN in mixed case"},
        {"100,NaN,4,0,0,100,1,0", false, {}, "NaN beat length on an uninherited point"},
        {"100,nan", false, {}, "NaN with the default Uninherited 1"},
        {"100,nan(1),4,0,0,100,0,0", false, {}, "only the three letters belong to the NaN"},
        {"100,inf,4,0,0,100,0,0", false, {}, "infinite beat length"},
        {"100,500,4,3", true, {100, 500, 4, 3, 0, 100, 1, 0}, "largest sample set"},
        {"100,500,4,4", false, {}, "sample set above 3"},
        {"100,500,4,-1", false, {}, "negative sample set"},
        {"100,500,,2", false, {}, "empty meter column"},
        {"100,500,4,", false, {}, "empty last column"},
        {"100,500,4,2,0,100,1,", false, {}, "empty effects column"},
        {"100,500,4,2,0,100,1,0,", true, {100, 500, 4, 2, 0, 100, 1, 0}, "a comma after column 8"},
        {"100,500,4,2,0,100,1,0,anything", true, {100, 500, 4, 2, 0, 100, 1, 0}, "text after column 8"},
        {"100,500,0", true, {100, 500, 0, 0, 0, 100, 1, 0}, "meter 0 written as digits is kept"},
        {"100,500,007", true, {100, 500, 7, 0, 0, 100, 1, 0}, "meter with leading zeros"},
        {"100,500,0.5", true, {100, 500, 4, 0, 0, 100, 1, 0}, "meter '0.5' falls back to 4"},
        {"100,500,0x,2", true, {100, 500, 4, 2, 0, 100, 1, 0}, "meter '0x' falls back, the line goes on"},
        {"100,500,-1", false, {}, "negative meter"},
        {"100,500, 0", false, {}, "meter 0 after a blank is read as an integer below 1"},
        {"100,500,3.5", false, {}, "a fraction in a meter not starting with 0"},
        {"100,500,4,0,0,100,1abc", true, {100, 500, 4, 0, 0, 100, 1, 0}, "Uninherited from the first byte only"},
        {"100,500,4,0,0,100,true", true, {100, 500, 4, 0, 0, 100, 0, 0}, "'true' is not '1'"},
        {"100,500,4,0,0,100, 1", true, {100, 500, 4, 0, 0, 100, 0, 0}, "' 1' starts with a blank"},
        {"100,500,4,0,0,-5", true, {100, 500, 4, 0, 0, -5, 1, 0}, "volume is not range-checked"},
        {"2147483648,500", false, {}, "time beyond the range"},
        {"-2147483647,500", true, {-2147483647.0, 500, 4, 0, 0, 100, 1, 0}, "lowest time"},
        {"100,2147483648", false, {}, "beat length beyond the range"},
        {"1e3,500", true, {1000, 500, 4, 0, 0, 100, 1, 0}, "exponent form of the time"},
        {"100,500x", false, {}, "text after the beat length"},
        {"100 500", false, {}, "no comma after the time"},
        {",500", false, {}, "empty time column"},
        {"100,500,4,0,0,100,1,2147483648", false, {}, "effects beyond the int range"},
    };
    for (const LineCase& c : cases) {
        TimingPoint tp{};
        EXPECT_EQ(parse_line(c.line, &tp), c.accepted) << c.why << ": " << c.line;
        if (c.accepted) expect_point(tp, c.want, c.why);

        // The same line made longer than the mask limit by leading blanks
        // takes the block search for its commas and must read the same.
        const std::string long_line = std::string(70, ' ') + std::string(c.line);
        // Seventy blanks alone exceed the 64-byte limit, so parse_line passes mask 0 even for the
        // shortest row: '0' becomes 71 bytes and '0,500' becomes 75. The result stays the same
        // because the time column allows blanks in front.
        TimingPoint tp_long{};
        EXPECT_EQ(parse_line(long_line, &tp_long), c.accepted) << c.why << " (long line)";
        if (c.accepted) expect_point(tp_long, c.want, std::string(c.why) + " (long line)");
    }
}

TEST(TimingPointLine, CommasPastTheLineEndAreIgnored) {
    // The buffer holds further columns after the line end; a mask or a block
    // search that looked past the end would read them.
    GuardedBuffer buf("100,500\n,4,4,0,100,1,0");
    // '100,500' is seven bytes, so eol points at the newline while buf.end() lies beyond the
    // further columns.
    const char* eol = buf.data() + 7;
    TimingPoint tp{};
    ASSERT_TRUE(parse_timing_point_line(buf.data(), eol, comma_mask64(buf.data(), eol, buf.end()),
                                        0, &tp));
    expect_point(tp, {100, 500, 4, 0, 0, 100, 1, 0}, "line cut before the second comma");
    // The one comma inside the line is at index 3, hence bit 3. The next is at index 8, just after
    // the newline, and would add bit 8 if the mask did not stop at eol.
    EXPECT_EQ(comma_mask64(buf.data(), eol, buf.end()), 0b1000u);
}

TEST(BeatLength, Table) {
    struct Case {
        std::string_view text;
        bool ok;
        double value;
        // Distance from the start to the returned pointer, blanks included: ' nan  ,' gives 1 + 3
        // + 2 = 6. A failed read must give 0.
        size_t consumed;
        const char* why;
    };
    const Case cases[] = {
        {" nan  ,", true, kNaN, 6, "NaN with blanks around, stops at the comma"},
        {"+NAN", true, kNaN, 4, "plus sign and capitals"},
        {"NaN(", true, kNaN, 3, "only the three letters"},
        {"na", false, 0, 0, "too short for NaN"},
        {"nx1", false, 0, 0, "n, then no a"},
        {"nab", false, 0, 0, "n and a, then no n"},
        {"-12.5 ,", true, -12.5, 6, "negative decimal, trailing blank skipped"},
        {"2147483647", true, 2147483647.0, 10, "largest magnitude"},
        {"-inf", false, 0, 0, "infinity fails the bound"},
        {"  x", false, 0, 0, "failure returns the start, before the blanks"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.text);
        double v = 0;
        const char* after = read_beat_length(buf.data(), buf.end(), &v);
        EXPECT_EQ(static_cast<size_t>(after - buf.data()), c.consumed) << c.why;
        if (!c.ok) continue;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v) && !std::signbit(v)) << c.why;
        } else {
            EXPECT_EQ(v, c.value) << c.why;
        }
    }
}

// One beatmap with its parse state, kept across calls of read(), so that a second call goes on
// from the count the first one left, as when a section appears twice in a file.
struct SectionRun {
    BeatmapFixture fx;
    ParseState state{};
    // An alias of the counter in state, not a copy, so it shows the new total after each read().
    uint64_t& count = state.TimingPointCount;
    const char* stop = nullptr;

    explicit SectionRun(uint64_t capacity = 256) : fx(Capacities{.timing_points = capacity}) {}

    void read(const GuardedBuffer& buf, int32_t time_offset = 0) {
        // Set on each call because the reader takes the offset from the state; a call without the
        // argument puts it back to 0.
        state.TimeOffset = time_offset;
        stop = read_timing_points(buf.data(), buf.end(), &fx.map, &state);
    }
    // Does not compare i with count, so check the count first, or an unfilled slot may be taken
    // for a point.
    const TimingPoint& at(size_t i) const { return fx.timing_points.storage[i]; }
};

TEST(TimingPointsSection, WalksLinesAndStopsAtTheNextHeader) {
    GuardedBuffer buf(
        "0,500\r\n"
        "// comment\n"
        "\n"
        "   \t\n"
        "\r"
        "garbage\n"
        "[x\n"
        " [Colours]\n"
        "100,250,3\n"
        "[Colours]  \n"
        "200,250\n");
    SectionRun run;
    run.read(buf, 24);
    // ASSERT, because the points at 0 and 1 mean nothing unless both were stored. A count of 3
    // would mean the reader had gone past the header to '200,250'.
    ASSERT_EQ(run.count, 2u);
    expect_point(run.at(0), {24, 500, 4, 0, 0, 100, 1, 0}, "time offset added");
    expect_point(run.at(1), {124, 250, 3, 0, 0, 100, 1, 0}, "after rejected lines");
    // Comment, empty and blank lines are skipped without being counted. '[x' has no closing
    // bracket and ' [Colours]' starts with a blank, so both are bad lines rather than headers that
    // end the section.
    EXPECT_EQ(run.fx.map.RejectedLines, 3u) << "'garbage', '[x' and ' [Colours]'";
    // The reader stops on the header's first byte, not after it, so the section name can still be
    // read from there. Eleven bytes are the nine of '[Colours]' and its two trailing blanks.
    EXPECT_EQ(std::string_view(run.stop, 11), "[Colours]  ");
    EXPECT_TRUE(run.fx.canaries_intact());
}

TEST(TimingPointsSection, SecondSectionAppendsAndLastLineNeedsNoTerminator) {
    GuardedBuffer first("1,100\n2,200");
    GuardedBuffer second("3,300");
    SectionRun run;
    run.read(first);
    EXPECT_EQ(run.stop, first.end());
    // The state still holds a count of 2, so '3,300' goes to index 2 and the earlier points stay.
    run.read(second);
    ASSERT_EQ(run.count, 3u);
    EXPECT_EQ(run.at(1).BeatLength, 200);
    EXPECT_EQ(run.at(2).Time, 3);
    EXPECT_EQ(run.fx.map.RejectedLines, 0u);
}

TEST(TimingPointsSection, FullArrayRejectsFurtherPoints) {
    GuardedBuffer buf("1,100\n2,200\nbad\n3,300\n");
    SectionRun run(1);
    // A full array does not end the reading: the lines after '1,100' are still walked and counted.
    run.read(buf);
    EXPECT_EQ(run.count, 1u);
    EXPECT_EQ(run.at(0).Time, 1);
    EXPECT_EQ(run.fx.map.RejectedLines, 3u) << "two points that did not fit and one bad line";
    EXPECT_TRUE(run.fx.canaries_intact());

    SectionRun empty(0);
    empty.read(buf);
    EXPECT_EQ(empty.count, 0u);
    // With no room at all '1,100' is turned away too, so the count is one higher than with
    // capacity 1.
    EXPECT_EQ(empty.fx.map.RejectedLines, 4u);
    EXPECT_TRUE(empty.fx.canaries_intact());
}

}  // namespace
}  // namespace zembra
