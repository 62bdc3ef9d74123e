// [Events]: background and video file names, breaks with the version
// offset, skipped lines, and breaks against the caller's capacity.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "section_run.h"
#include "sections/section_handlers.h"
#include "sections/section_readers.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

using zembra_test::Capacities;
using zembra_test::GuardedBuffer;
using zembra_test::SectionRun;
using zembra_test::sentinel_value;

// Passes [Events] text to the section reader and checks the file names, the breaks and the two
// line counters. File names become views kept in the Beatmap, while breaks go to an array sized by
// the caller and are counted in the ParseState. Construction performs the read: the lambda sets
// the time offset, calls the reader, and the tests then inspect the outcome. A line of unknown
// type adds to SkippedEventLines, whereas a break that is malformed or finds no room adds to
// RejectedLines.
struct EventsRun {
    explicit EventsRun(std::string_view text, int32_t time_offset = 0, uint64_t capacity = 64)
        : run(text,
              [this, time_offset](const char* b, const char* e, Beatmap* m) {
                  // Must come before the call below, since the reader takes the offset from the
                  // state and adds it to both ends of a break.
                  state.TimeOffset = time_offset;
                  return read_events_section(b, e, m, &state);
              },
              breaks_capacity(capacity)) {}

    static Capacities breaks_capacity(uint64_t n) {
        Capacities caps;
        caps.breaks = n;
        return caps;
    }

    // Returns as many entries as the reader counted, in stored order. The loop trusts
    // `break_count`, so a count above the capacity would make it index past the storage.
    std::vector<std::pair<double, double>> breaks() const {
        std::vector<std::pair<double, double>> v;
        for (uint64_t i = 0; i < break_count; ++i) {
            const BreakPeriod& b = run.fixture.breaks.storage[i];
            v.emplace_back(b.StartTime, b.EndTime);
        }
        return v;
    }

    // Declared before `run`, whose construction already writes to it. The zeroed state also makes
    // the break count start at 0.
    ParseState state{};
    uint64_t& break_count = state.BreakCount;
    SectionRun run;
};

TEST(EventsSection, FileNames) {
    struct Case {
        std::string_view line;
        bool background;  // else video
        std::string_view name;
        const char* why;
    };
    // Blanks around the field go first, then one enclosing pair of quotes, and nothing inside the
    // quotes is trimmed: `  "my bg.png"` followed by blanks gives my bg.png, while `" a "` keeps
    // its spaces. A pair needs two quote characters, so a lone or unbalanced quote stays part of
    // the name.
    const Case cases[] = {
        {"0,0,\"bg.jpg\"", true, "bg.jpg", "quoted"},
        {"0,0,bg.jpg", true, "bg.jpg", "unquoted"},
        {"0,0,  \"my bg.png\"\t ", true, "my bg.png", "blanks outside the quotes"},
        {"0,0,\" a \"", true, " a ", "blanks inside the quotes stay"},
        {"0,0,\"\"", true, "", "two quotes: empty"},
        {"0,0,\"", true, "\"", "one quote is not a pair"},
        {"0,0,\"bg.jpg", true, "\"bg.jpg", "unbalanced quote stays"},
        {"0,0,bg.jpg,0,0", true, "bg.jpg", "further fields ignored"},
        {"0,x,bg.jpg", true, "bg.jpg", "start time not read"},
        {"0,0,", true, "", "empty field"},
        {"1,0,clip.avi", false, "clip.avi", "type 1"},
        {"Video,0,\"clip.avi\"", false, "clip.avi", "type Video"},
        {"Video,-100,clip.avi,", false, "clip.avi", "trailing comma"},
    };
    for (const Case& c : cases) {
        EventsRun e(c.line);
        const Beatmap& m = e.run.map();
        const StrView got = c.background ? m.BackgroundFilename : m.VideoFilename;
        const StrView other = c.background ? m.VideoFilename : m.BackgroundFilename;
        EXPECT_EQ(e.run.text(got), c.name) << c.line << ": " << c.why;
        // The name must land in one field only. An unchanged data pointer shows that the other
        // field was not written.
        EXPECT_EQ(other.data, sentinel_value<StrView>().data) << c.why;
        // One check for both counters: the sum is zero only if neither has moved.
        EXPECT_EQ(m.SkippedEventLines + m.RejectedLines, 0u) << c.why;
    }
}

TEST(EventsSection, BlankFileNameIsEmptyWhereTheFrontTrimStopped) {
    const std::string line = "0,0, \t ,x";
    EventsRun e(line);
    EXPECT_EQ(e.run.map().BackgroundFilename.size, 0u);
    // The empty name still points into the text. The blanks at offsets 4 to 6 are trimmed from the
    // front, so the view ends up on the comma at offset 7.
    EXPECT_EQ(e.run.offset(e.run.map().BackgroundFilename),
              static_cast<ptrdiff_t>(line.rfind(',')));
    EventsRun at_end("1,0,  ");
    EXPECT_EQ(at_end.run.map().VideoFilename.size, 0u);
    // With no comma after the blanks, the trim runs to the end of the input, which is six bytes
    // long.
    EXPECT_EQ(at_end.run.offset(at_end.run.map().VideoFilename), 6);
}

TEST(EventsSection, NoSecondFieldLeavesTheMemberAndCountsNothing) {
    EventsRun e("0,0\nVideo,5\n");
    // "0,0" has no third field at all, so the earlier value stays. "0,0," does have one, and
    // stores an empty name.
    EXPECT_EQ(e.run.map().BackgroundFilename.data, sentinel_value<StrView>().data);
    EXPECT_EQ(e.run.map().VideoFilename.data, sentinel_value<StrView>().data);
    EXPECT_EQ(e.run.map().SkippedEventLines, 0u);
    EXPECT_EQ(e.run.map().RejectedLines, 0u);
}

TEST(EventsSection, LaterLineReplacesTheName) {
    EventsRun e("0,0,first.jpg\n0,0,second.jpg\n");
    EXPECT_EQ(e.run.text(e.run.map().BackgroundFilename), "second.jpg");
}

TEST(EventsSection, Breaks) {
    struct Case {
        std::string_view line;
        int32_t offset;
        bool accepted;
        double start;
        double end;
        const char* why;
    };
    // An end before its start is raised to the start: 5000 and 4990 with offset 24 become 5024 and
    // 5014, stored as 5024 and 5024. A line needs exactly two numbers after the type, so even a
    // trailing comma makes it invalid. These times are held to 2147483647 exactly, and 2147483648
    // is refused.
    const Case cases[] = {
        {"2,1000,5000", 0, true, 1000, 5000, "plain"},
        {"2,1000,5000", 24, true, 1024, 5024, "version offset added"},
        {"Break, 1000 , 5000 ", 0, true, 1000, 5000, "named type, blanks around"},
        {"2,\t1000\t,\t5000\t", 0, true, 1000, 5000, "tabs around"},
        {"2,5000,1000", 0, true, 5000, 5000, "ends before it starts: empty"},
        {"2,5000,4990", 24, true, 5024, 5024, "empty, offset applied first"},
        {"2,100.5,2e3", 0, true, 100.5, 2000, "decimals and exponents"},
        {"2,-2147483647,2147483647", 0, true, -2147483647.0, 2147483647.0, "limits"},
        {"2,1000", 0, false, 0, 0, "no end"},
        {"2,1000,", 0, false, 0, 0, "empty end"},
        {"2,1000,5000,1", 0, false, 0, 0, "third field"},
        {"2,1000,5000,", 0, false, 0, 0, "trailing comma"},
        {"2,a,5000", 0, false, 0, 0, "start not a number"},
        {"2,1000,9e9", 0, false, 0, 0, "end past the limit"},
        {"2,2147483648,1", 0, false, 0, 0, "start past the limit"},
        {"2,nan,5000", 0, false, 0, 0, "NaN"},
        {"2,1000,inf", 0, false, 0, 0, "infinite"},
        {"2,1000 x,5000", 0, false, 0, 0, "text before the comma"},
        {"2,1000;5000", 0, false, 0, 0, "wrong separator"},
        {"2,", 0, false, 0, 0, "no fields"},
    };
    for (const Case& c : cases) {
        EventsRun e(c.line, c.offset);
        const auto got = e.breaks();
        if (c.accepted) {
            // ASSERT leaves the test here if no break was stored, so got[0] is not read from an
            // empty vector.
            ASSERT_EQ(got.size(), 1u) << c.why;
            EXPECT_EQ(got[0].first, c.start) << c.why;
            EXPECT_EQ(got[0].second, c.end) << c.why;
        } else {
            EXPECT_TRUE(got.empty()) << c.why;
        }
        EXPECT_EQ(e.run.map().RejectedLines, c.accepted ? 0u : 1u) << c.why;
        // The type was recognised, so a bad break is a refused line and not a skipped one.
        EXPECT_EQ(e.run.map().SkippedEventLines, 0u) << c.why;
    }
}

TEST(EventsSection, SkippedAndIgnoredLines) {
    struct Case {
        std::string_view line;
        uint32_t skipped;
        const char* why;
    };
    // The type field is matched exactly, with no trimming and no change of case, so "0 " and
    // "video" are unknown. Comments and blank lines are recognised ahead of the indentation rule:
    // "   // indented comment" counts nothing, while " 0,0,bg.jpg" counts as skipped.
    const Case cases[] = {
        {" 0,0,bg.jpg", 1, "indented with a space"},
        {"_M,0,1", 1, "indented with an underscore"},
        {"\t0,0,bg.jpg", 1, "a tab is part of the type field"},
        {"Images,0,0", 1, "type field of six bytes"},
        {"3,100,255,255,255", 1, "unknown type"},
        {"0 ,0,bg.jpg", 1, "blank inside the type field"},
        {"video,0,clip.avi", 1, "other letter case"},
        {"NoComma", 1, "no comma"},
        {"0", 1, "type alone"},
        {",0,bg.jpg", 1, "empty type field"},
        {"// comment", 0, "comment"},
        {"   // indented comment", 0, "indented comment"},
        {" \t ", 0, "blank line"},
    };
    for (const Case& c : cases) {
        EventsRun e(c.line);
        EXPECT_EQ(e.run.map().SkippedEventLines, c.skipped) << c.why;
        EXPECT_EQ(e.run.map().RejectedLines, 0u) << c.why;
        // Several rows hold a usable file name behind a bad type field. It must not reach the map.
        EXPECT_EQ(e.run.map().BackgroundFilename.data, sentinel_value<StrView>().data) << c.why;
    }
}

TEST(EventsSection, BreaksPastTheCapacityAreRefusedAndTheSectionGoesOn) {
    EventsRun e(
        "2,100,200\n"
        "2,300,400\n"
        "2,500,600\n"
        "2,bad,1\n"
        "0,0,bg.jpg\n",
        0, 2);
    // The count stops at the capacity, and breaks() relies on that.
    EXPECT_EQ(e.break_count, 2u);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(e.breaks(), (std::vector<std::pair<double, double>>{{100, 200}, {300, 400}}));
    EXPECT_EQ(e.run.map().RejectedLines, 2u) << "the third break and the bad line";
    // Neither a full array nor a bad line ends the section: the background line after both is
    // still read.
    EXPECT_EQ(e.run.text(e.run.map().BackgroundFilename), "bg.jpg");
    EXPECT_TRUE(e.run.fixture.canaries_intact());

    // With no room at all the first break is already refused, and nothing may be written.
    EventsRun none("2,1,2\n", 0, 0);
    EXPECT_EQ(none.break_count, 0u);
    EXPECT_EQ(none.run.map().RejectedLines, 1u);
    EXPECT_TRUE(none.run.fixture.canaries_intact());
}

TEST(EventsSection, StopsAtTheNextHeaderWhateverTheLineEnds) {
    const std::string text = "2,1,2\r\n\r\n0,0,a.jpg\r[Colours]\n2,3,4\n";
    EventsRun e(text);
    EXPECT_EQ(e.break_count, 1u);
    // The header starts at offset 19, right after a lone CR. If CR alone did not end a line,
    // "[Colours]" would be taken as part of the file name.
    EXPECT_EQ(e.run.stop_offset(), static_cast<ptrdiff_t>(text.find('[')));
    EXPECT_EQ(e.run.text(e.run.map().BackgroundFilename), "a.jpg");
}

TEST(ReadEventFileName, NoSecondFieldIsAbsent) {
    GuardedBuffer buf("0");
    // Calls the helper directly. A range without a comma holds no second field, and an empty range
    // gives the same answer: absent, as opposed to present but empty.
    EXPECT_FALSE(read_event_file_name(buf.data(), buf.end()).present);
    GuardedBuffer empty("");
    EXPECT_FALSE(read_event_file_name(empty.data(), empty.end()).present);
}

}  // namespace
}  // namespace zembra
