// [Editor]: the table keys with their clamps and refusals, and the velocity
// preset list against the caller's capacity.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <string_view>
#include <vector>

#include "section_run.h"
#include "sections/section_handlers.h"
#include "sections/section_readers.h"

namespace zembra {
namespace {

using zembra_test::Capacities;
using zembra_test::SectionRun;
using zembra_test::sentinel_value;

// Runs [Editor] text through the section reader and checks the stored fields, the refusal count
// and the velocity presets. Presets go to an array with a capacity set by the caller, while their
// count and a seen flag live in the ParseState. An EditorRun seeds that state, sizes the array
// through this helper and reads the text during construction, so tests only inspect results.
// Ordinary keys are judged line by line; the preset list is judged item by item and then, as a
// whole, against the capacity.
Capacities with_presets(uint64_t capacity) {
    Capacities caps;
    caps.velocity_presets = capacity;
    return caps;
}

struct EditorRun {
    explicit EditorRun(std::string_view text, uint64_t capacity = 16, uint64_t earlier_count = 0)
        : state(with_preset_count(earlier_count)),
          run(text,
              [this](const char* b, const char* e, Beatmap* m) {
                  // `state` must already be seeded here, because the reader is called while `run`
                  // is being constructed. That holds as long as `state` is declared above `run`.
                  return read_editor_section(b, e, m, &state);
              },
              with_presets(capacity)) {}

    // Copies the first n slots whatever the reader's count says, so a test can also look at slots
    // that should be untouched. n must not exceed the capacity the run was built with.
    std::vector<double> presets(size_t n) const {
        const double* items = run.fixture.velocity_presets.storage.data();
        return std::vector<double>(items, items + n);
    }

    // Builds the starting state with a preset count already in place and the rest zeroed, so that
    // a refused list can be seen to leave the count alone.
    static ParseState with_preset_count(uint64_t count) {
        ParseState s{};
        s.PresetCount = count;
        return s;
    }

    ParseState state;
    uint8_t& presets_seen = state.PresetsSeen;
    uint64_t& preset_count = state.PresetCount;
    SectionRun run;
};

TEST(EditorSection, IntegerKeys) {
    struct Case {
        std::string_view line;
        int32_t Beatmap::*member;
        bool accepted;
        int32_t value;
        const char* why;
    };
    // BeatDivisor is clamped to 1..64, so -5 becomes 1 and 100 becomes 64, while a fraction is
    // refused instead of rounded. GridSize has no clamp, only the limits of a 32-bit integer:
    // 2147483648 is one too many.
    const Case cases[] = {
        {"BeatDivisor: 4", &Beatmap::BeatDivisor, true, 4, "in range"},
        {"BeatDivisor: 0", &Beatmap::BeatDivisor, true, 1, "clamped up to 1"},
        {"BeatDivisor: -5", &Beatmap::BeatDivisor, true, 1, "negative clamped up to 1"},
        {"BeatDivisor: 100", &Beatmap::BeatDivisor, true, 64, "clamped down to 64"},
        {"BeatDivisor: 4.5", &Beatmap::BeatDivisor, false, 0, "fraction"},
        {"GridSize: -32", &Beatmap::GridSize, true, -32, "not clamped"},
        {"GridSize: 2147483648", &Beatmap::GridSize, false, 0, "past the field range"},
        {"GridSize:", &Beatmap::GridSize, false, 0, "empty"},
    };
    for (const Case& c : cases) {
        EditorRun e(c.line);
        // A refused line leaves the field at its sentinel instead of storing 0 or a clamped value.
        const int32_t expected = c.accepted ? c.value : sentinel_value<int32_t>();
        EXPECT_EQ(e.run.map().*c.member, expected) << c.line << ": " << c.why;
        EXPECT_EQ(e.run.map().RejectedLines, c.accepted ? 0u : 1u) << c.line << ": " << c.why;
    }
}

TEST(EditorSection, SpacingAndZoomAreNeverNegative) {
    struct Case {
        std::string_view value;
        bool accepted;
        double stored;
        const char* why;
    };
    // The size limit is applied before negatives are raised to zero: -0.5 is stored as 0, but -3e9
    // is refused even though it is negative too.
    const Case cases[] = {
        {"1.2", true, 1.2, "plain"},
        {"-0.5", true, 0.0, "negative stored as +0"},
        {"-0", true, 0.0, "minus zero stored as +0"},
        {"2147483647", true, 2147483647.0, "at the limit"},
        {"1.5 \t", true, 1.5, "trailing blanks"},
        {"1e1", true, 10.0, "exponent"},
        {"1.2 x", false, 0, "text after the number"},
        {"inf", false, 0, "infinite"},
        {"nan", false, 0, "NaN"},
        {"", false, 0, "empty"},
        {"3e9", false, 0, "past the limit"},
        {"-3e9", false, 0, "negative past the limit is refused, not clamped"},
        {"x1", false, 0, "no number at the first byte"},
    };
    for (const char* key : {"DistanceSpacing", "TimelineZoom"}) {
        // Wrapping the key in a string_view compares characters; == on two `const char*` would
        // compare addresses.
        double Beatmap::*member = std::string_view(key) == "DistanceSpacing"
                                      ? &Beatmap::DistanceSpacing
                                      : &Beatmap::TimelineZoom;
        for (const Case& c : cases) {
            // The joined string is gone once this declaration ends. The checks below read numbers
            // and counts, not views into the text.
            EditorRun e(std::string(key) + ": " + std::string(c.value));
            const double v = e.run.map().*member;
            if (c.accepted) {
                EXPECT_EQ(v, c.stored) << key << ": " << c.why;
                // -0.0 == 0.0 is true, so the equality above cannot tell the two zeros apart. The
                // sign bit proves that "-0" and "-0.5" were stored as +0.
                EXPECT_FALSE(std::signbit(v)) << key << ": " << c.why;
            } else {
                EXPECT_EQ(v, sentinel_value<double>()) << key << ": " << c.why;
            }
            EXPECT_EQ(e.run.map().RejectedLines, c.accepted ? 0u : 1u) << key << ": " << c.why;
        }
    }
}

TEST(EditorSection, BookmarksAreTextNotSplit) {
    EditorRun e("Bookmarks: 100,200,abc\n");
    // The value is kept as one piece, so the "abc" item is not examined here.
    EXPECT_EQ(e.run.text(e.run.map().Bookmarks), "100,200,abc");
    EditorRun empty("Bookmarks:");
    // An empty value still sets the field, to a view of size zero.
    EXPECT_EQ(empty.run.map().Bookmarks.size, 0u);
}

TEST(EditorSection, LinesThatChangeNothing) {
    EditorRun e(
        "Unknown: 5\n"
        "GridSize 4\n"
        "velocitypresets: 1\n"
        "gridsize: 4\n"
        "// GridSize: 4\n");
    EXPECT_EQ(e.run.map().GridSize, sentinel_value<int32_t>());
    // An unknown key, a missing colon, a key in other letter case and a comment are passed over,
    // not refused, so the count stays at zero.
    EXPECT_EQ(e.run.map().RejectedLines, 0u);
    EXPECT_EQ(e.presets_seen, 0) << "other letter case is not the preset key";
}

TEST(EditorSection, VelocityPresetItems) {
    struct Case {
        std::string_view line;
        std::vector<double> presets;
        const char* why;
    };
    // In the first row six items give four presets: x and the empty item drop out, the others keep
    // their order. The no-break space literal is split in two because a hex escape takes every hex
    // digit that follows; "\xA01" would be read as a single, oversized escape.
    const Case cases[] = {
        {"VelocityPresets: 0.5, 1 ,x,,2e0,-3", {0.5, 1, 2, -3}, "invalid and empty items skipped"},
        {"VelocityPresets:", {}, "empty value: no preset"},
        {"VelocityPresets: ,,,", {}, "only commas"},
        {"VelocityPresets: 1,", {1}, "trailing comma"},
        {"VelocityPresets: \xC2\xA0" "1.5\xC2\xA0,2", {1.5, 2}, "items trimmed of Unicode space"},
        {"VelocityPresets: nan,inf,3e9,1e400,1 2,4", {4}, "non-finite, out of range, two numbers"},
        {"VelocityPresets: -2147483647,2147483647", {-2147483647.0, 2147483647.0}, "limits"},
    };
    for (const Case& c : cases) {
        EditorRun e(c.line);
        // The flag records that the key occurred, so it is set even when the list yields no
        // preset.
        EXPECT_EQ(e.presets_seen, 1) << c.why;
        EXPECT_EQ(e.preset_count, c.presets.size()) << c.why;
        EXPECT_EQ(e.presets(c.presets.size()), c.presets) << c.why;
        // Bad items are dropped quietly. They do not turn the line into a refused one.
        EXPECT_EQ(e.run.map().RejectedLines, 0u) << c.why;
    }
}

TEST(EditorSection, VelocityPresetsAgainstTheCapacity) {
    {
        EditorRun e("VelocityPresets: 1,2,3,4", 4);
        EXPECT_EQ(e.preset_count, 4u) << "exactly full is fine";
        EXPECT_EQ(e.run.map().RejectedLines, 0u);
    }
    {
        EditorRun e("VelocityPresets: 1,2,3,4,5", 4);
        // The key counts as seen although its list was refused.
        EXPECT_EQ(e.presets_seen, 1);
        EXPECT_EQ(e.preset_count, 0u) << "count stays at its earlier value";
        double untouched;
        std::memset(&untouched, zembra_test::kSentinelByte, sizeof untouched);
        // Compares raw bytes, so any write to the four slots shows, whatever number the sentinel
        // bytes form. Storing 1 to 4 before noticing the fifth item would fail here.
        EXPECT_EQ(std::memcmp(e.presets(4).data(), std::vector<double>(4, untouched).data(),
                              4 * sizeof(double)),
                  0)
            << "a list that does not fit writes nothing";
        EXPECT_EQ(e.run.map().RejectedLines, 1u);
        EXPECT_TRUE(e.run.fixture.canaries_intact());
    }
    {
        // Of five items only 1 and 2 are numbers, so the list fits a capacity of 2. The room is
        // measured in valid items, not in commas.
        EditorRun e("VelocityPresets: 1,x,2,,", 2);
        EXPECT_EQ(e.preset_count, 2u) << "skipped items take no room";
        EXPECT_EQ(e.run.map().RejectedLines, 0u);
    }
    {
        EditorRun e("VelocityPresets: 7", 0);
        EXPECT_EQ(e.preset_count, 0u) << "no room at all";
        EXPECT_EQ(e.run.map().RejectedLines, 1u);
        // With a capacity of zero even the first element would land outside the array.
        EXPECT_TRUE(e.run.fixture.canaries_intact());
    }
}

TEST(EditorSection, LaterPresetLineReplacesTheList) {
    EditorRun e(
        "VelocityPresets: 1,2,3\n"
        "VelocityPresets: 9\n");
    // The second line starts again from slot 0; appending would give a count of 4.
    EXPECT_EQ(e.preset_count, 1u);
    EXPECT_EQ(e.presets(1), std::vector<double>{9});

    // A later line that overflows is refused whole: the earlier list stays
    // as it was, count and elements alike.
    EditorRun full(
        "VelocityPresets: 1,2\n"
        "VelocityPresets: 5,6,7\n",
        2);
    EXPECT_EQ(full.preset_count, 2u);
    // The parentheses are needed: without them the preprocessor would split the macro argument at
    // the comma inside the braces.
    EXPECT_EQ(full.presets(2), (std::vector<double>{1, 2}));
    EXPECT_EQ(full.run.map().RejectedLines, 1u);
}

}  // namespace
}  // namespace zembra
