// [Difficulty]: float keys (float precision, 0..10), CircleSize unclamped,
// double keys with their own clamps, and ApproachRate held for the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "section_run.h"
#include "sections/section_readers.h"

namespace zembra {
namespace {

using zembra_test::SectionRun;
using zembra_test::sentinel_value;

// Feeds [Difficulty] text to the section reader and checks what ends up in the Beatmap, in the
// RejectedLines count and in the pending approach rate. The reader runs while `run` is being
// constructed, so a test builds a DifficultyRun and then only looks at results. The lambda hands
// the reader this object's own `state`, which is why `state` is declared before `run`: members are
// initialised in declaration order, and a later `state{}` would wipe what the reader stored.
struct DifficultyRun {
    explicit DifficultyRun(std::string_view text)
        : run(text, [this](const char* b, const char* e, Beatmap* m) {
              return read_difficulty_section(b, e, m, &state);
          }) {}

    ParseState state{};
    // Bound to this object's own `state`. A copied DifficultyRun would still refer to the state of
    // the run it was copied from.
    PendingApproachRate& pending = state.PendingApproachRate;
    SectionRun run;
};

// One line of input and the one field it targets, chosen by member pointer so that a single loop
// can serve all the keys. `value` is ignored when `accepted` is false.
struct Case {
    std::string_view line;
    double Beatmap::*member;
    bool accepted;
    double value;
    const char* why;
};

TEST(DifficultySection, KeysClampsAndRefusals) {
    // Range refusal and clamping are separate: 11 is stored as 10, but 3e9 is refused outright.
    // 2147483647 rounds to 2147483648 as a float, so a float key lets 2147483648 through and
    // clamps it to 10.
    const Case cases[] = {
        {"HPDrainRate: 5.5", &Beatmap::HPDrainRate, true, 5.5, "exact in a float"},
        {"HPDrainRate: 5.3", &Beatmap::HPDrainRate, true, static_cast<double>(5.3f),
         "float precision, 5.300000190734863"},
        {"HPDrainRate: 11", &Beatmap::HPDrainRate, true, 10, "clamped down"},
        {"HPDrainRate: -1", &Beatmap::HPDrainRate, true, 0, "clamped up"},
        {"HPDrainRate: 2147483648", &Beatmap::HPDrainRate, true, 10, "at the bound, then clamped"},
        {"HPDrainRate: 3e9", &Beatmap::HPDrainRate, false, 0, "past the bound"},
        {"HPDrainRate: abc", &Beatmap::HPDrainRate, false, 0, "not a number"},
        {"HPDrainRate:", &Beatmap::HPDrainRate, false, 0, "empty"},
        {"HPDrainRate: 5,5", &Beatmap::HPDrainRate, false, 0, "decimal comma"},
        {"HPDrainRate: 5 5", &Beatmap::HPDrainRate, false, 0, "two numbers"},
        {"HPDrainRate: nan", &Beatmap::HPDrainRate, false, 0, "NaN fails the bound"},
        {"OverallDifficulty: 8", &Beatmap::OverallDifficulty, true, 8, "plain"},
        {"OverallDifficulty: 10.5", &Beatmap::OverallDifficulty, true, 10, "clamped"},
        {"CircleSize: 20", &Beatmap::CircleSize, true, 20, "not clamped by the reader"},
        {"CircleSize: -3", &Beatmap::CircleSize, true, -3, "nor below"},
        {"CircleSize: x", &Beatmap::CircleSize, false, 0, "not a number"},
        {"SliderMultiplier: 1.4", &Beatmap::SliderMultiplier, true, 1.4, "double precision"},
        {"SliderMultiplier: 0.1", &Beatmap::SliderMultiplier, true, 0.4, "clamped up"},
        {"SliderMultiplier: 4", &Beatmap::SliderMultiplier, true, 3.6, "clamped down"},
        {"SliderMultiplier: nan", &Beatmap::SliderMultiplier, false, 0, "NaN"},
        {"SliderMultiplier: inf", &Beatmap::SliderMultiplier, false, 0, "infinite"},
        {"SliderMultiplier: 1e10", &Beatmap::SliderMultiplier, false, 0, "past 2147483647"},
        {"SliderMultiplier: -1e10", &Beatmap::SliderMultiplier, false, 0,
         "below -2147483647: refused, not clamped"},
        {"SliderMultiplier: 5,5", &Beatmap::SliderMultiplier, false, 0, "decimal comma"},
        {"SliderMultiplier:", &Beatmap::SliderMultiplier, false, 0, "empty"},
        {"SliderTickRate: 0", &Beatmap::SliderTickRate, true, 0.5, "clamped up"},
        {"SliderTickRate: 10", &Beatmap::SliderTickRate, true, 8, "clamped down"},
        {"SliderTickRate: 2 \t", &Beatmap::SliderTickRate, true, 2, "trailing blanks"},
    };
    for (const Case& c : cases) {
        DifficultyRun d(c.line);
        // A refused line must leave the field as it was before the read, which shows as the
        // sentinel. The check uses ==, so the sentinel must not be a NaN.
        const double expected = c.accepted ? c.value : sentinel_value<double>();
        EXPECT_EQ(d.run.map().*c.member, expected) << c.line << ": " << c.why;
        // A clamped value counts as accepted, so only refusals raise this count.
        EXPECT_EQ(d.run.map().RejectedLines, c.accepted ? 0u : 1u) << c.line << ": " << c.why;
        // None of these keys may mark an approach rate as pending.
        EXPECT_EQ(d.pending.Present, 0) << c.why;
    }
}

TEST(DifficultySection, NegativeZeroStaysNegativeZero) {
    DifficultyRun d("HPDrainRate: -0\nSliderTickRate: 1\n");
    EXPECT_EQ(d.run.map().HPDrainRate, 0.0);
    // The equality above also passes for +0, since -0.0 == 0.0. Only the sign bit shows that the
    // clamp to 0..10 left the minus in place.
    EXPECT_TRUE(std::signbit(d.run.map().HPDrainRate));
}

TEST(DifficultySection, ApproachRateGoesToTheDriver) {
    // `present` and `rejected` are separate because one text can give both: "7" followed by "x"
    // keeps 7 pending and still counts one refused line.
    struct ArCase {
        std::string_view text;
        bool present;
        double value;
        uint32_t rejected;
        const char* why;
    };
    const ArCase cases[] = {
        {"ApproachRate: 9.5\nOverallDifficulty: 3", true, 9.5, 0, "independent of OD"},
        {"ApproachRate: 12", true, 10, 0, "clamped"},
        {"ApproachRate: -1", true, 0, 0, "clamped up"},
        {"ApproachRate: 9.3", true, static_cast<double>(9.3f), 0, "float precision"},
        {"ApproachRate: 7\nApproachRate: x", true, 7, 1, "invalid line after a valid one"},
        {"ApproachRate: 7\nApproachRate: 8", true, 8, 0, "later valid line wins"},
        {"ApproachRate:", false, 0, 1, "empty is refused"},
        {"approachrate: 5", false, 0, 0, "other letter case: unknown key, not counted"},
        {"ApproachRate 5", false, 0, 0, "no colon"},
    };
    for (const ArCase& c : cases) {
        DifficultyRun d(c.text);
        EXPECT_EQ(d.pending.Present, c.present ? 1 : 0) << c.why;
        // Without a pending rate, Value has no expected content and is not compared.
        if (c.present) {
            EXPECT_EQ(d.pending.Value, c.value) << c.why;
        }
        EXPECT_EQ(d.run.map().RejectedLines, c.rejected) << c.why;
        // Holds even for accepted rates: the reader parks the number in the pending state and must
        // not write the map field itself.
        EXPECT_EQ(d.run.map().ApproachRate, sentinel_value<double>())
            << c.why << ": the member itself is the driver's";
    }
}

TEST(DifficultySection, StopsAtTheNextHeader) {
    const std::string text = "CircleSize: 4\n[Events]\nCircleSize: 5\n";
    DifficultyRun d(text);
    EXPECT_EQ(d.run.map().CircleSize, 4);
    // The reader stops on the bracket itself, here offset 14, just after "CircleSize: 4\n". The
    // second CircleSize belongs to another section, so 4 stays.
    EXPECT_EQ(d.run.stop_offset(), static_cast<ptrdiff_t>(text.find('[')));
}

}  // namespace
}  // namespace zembra
