// [Colours]: combo colours in line order, what is counted and what is not,
// and colours against the caller's capacity.
#include <gtest/gtest.h>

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

// Runs the colours reader over one text and keeps what the checks need: the parse state, the count
// and the fixture's storage. The callback captures this, and colour_count is bound to this
// object's own state, so a copied ColoursRun would still refer to the object it came from. Build
// one per text and use it in place.
struct ColoursRun {
    explicit ColoursRun(std::string_view text, uint64_t capacity = 64)
        : run(text,
              [this](const char* b, const char* e, Beatmap* m) {
                  return read_colours_section(b, e, m, &state);
              },
              colours_capacity(capacity)) {}

    // Only the colours limit is set; the other capacities keep whatever defaults Capacities gives
    // them.
    static Capacities colours_capacity(uint64_t n) {
        Capacities caps;
        caps.colours = n;
        return caps;
    }

    // Copies the first colour_count entries of the storage. What lies beyond that count is not
    // looked at, so a write past the capacity has to be caught by the canary check instead.
    std::vector<ComboColour> colours() const {
        const ComboColour* items = run.fixture.colours.storage.data();
        return std::vector<ComboColour>(items, items + colour_count);
    }

    // Must stay declared before run: members are initialised in declaration order, and the
    // callback given to run writes through &state.
    ParseState state{};
    uint64_t& colour_count = state.ColourCount;
    SectionRun run;
};

TEST(ColoursSection, Lines) {
    struct Case {
        std::string_view line;
        // Colours are packed as red * 65536 + green * 256 + blue. So 255,128,0 is 16711680 + 32768
        // = 16744448, and 1,2,3 is 65536 + 512 + 3 = 66051.
        std::vector<ComboColour> stored;
        // An empty stored list with 0 here means the line was dropped without being counted, which
        // is a different outcome from a rejected line.
        uint32_t rejected;
        const char* why;
    };
    const Case cases[] = {
        {"Combo1 : 255,128,0", {16744448}, 0, "blanks around the colon"},
        {"Combo2: 0, 0, 255", {255}, 0, "blanks inside"},
        {"Combo8:\t1 ,\t2\t, 3\t", {66051}, 0, "tabs around components"},
        {"Combo3: 255,255,255,255", {16777215}, 0, "a fourth component is ignored"},
        {"Combo4: 1,2,3,x", {66051}, 0, "the fourth is not read"},
        {"Combo4: 1,2,3,", {66051}, 0, "trailing comma"},
        {"Combo 2: 1,2,3", {66051}, 0, "blank before the number"},
        {"Combo+2: 1,2,3", {66051}, 0, "signed number"},
        {"Combo02: 1,2,3", {66051}, 0, "leading zero"},
        {"  Combo1: 1,2,3", {66051}, 0, "indented key"},
        {"Combo1: 255,0,0 // red", {16711680}, 0, "comment after the value"},
        {"Combo1: +1,2,3", {66051}, 0, "plus sign on a component"},
        {"Combo5: 1,2,3,4,5", {}, 1, "a fifth component"},
        {"Combo1: 1,2,3,,", {}, 1, "comma after the fourth"},
        {"Combo6: 256,0,0", {}, 1, "component past 255"},
        {"Combo7: -1,0,0", {}, 1, "negative component"},
        {"Combo8: 1,2", {}, 1, "two components"},
        {"Combo1: 1,,3", {}, 1, "empty component"},
        {"Combo1: 1, ,3", {}, 1, "blank component"},
        {"Combo1: 1 2,3,4", {}, 1, "two numbers in a component"},
        {"Combo1: 1.0,2,3", {}, 1, "fraction"},
        {"Combo1:", {}, 1, "empty value"},
        {"Combo1: 99999999999,0,0", {}, 1, "past the field range"},
        {"Combo1 255,0,0", {}, 1, "no colon"},
        {"x // Combo1: 1,2,3", {}, 1, "colon only after the comment cut"},
        {"Other: white", {}, 1, "other key, not a colour: counted"},
        {"Other: 255,255,255", {}, 0, "other key, a colour: dropped silently"},
        {"Combo9: 1,2,3", {}, 0, "number past 8"},
        {"Combo0: 1,2,3", {}, 0, "number 0"},
        {"Combo: 1,2,3", {}, 0, "no number"},
        {"Combo1x: 1,2,3", {}, 0, "text after the number"},
        {"combo1: 1,2,3", {}, 0, "other letter case"},
        {"Comb: 1,2,3", {}, 0, "shorter than Combo"},
    };
    for (const Case& c : cases) {
        // A new run for each row starts from a zeroed state, so neither colours nor rejected lines
        // carry over from the row before.
        ColoursRun r(c.line);
        EXPECT_EQ(r.colours(), c.stored) << c.line << ": " << c.why;
        EXPECT_EQ(r.run.map().RejectedLines, c.rejected) << c.line << ": " << c.why;
    }
}

TEST(ColoursSection, ColoursKeepLineOrderAndRepeat) {
    ColoursRun r(
        "Combo3: 1,2,3\n"
        "Combo1: 4,5,6\n"
        "Combo1: 7,8,9\n");
    // The number in the key neither sorts nor replaces: Combo3 stays first, and the second Combo1
    // is added after the first one.
    EXPECT_EQ(r.colours(), (std::vector<ComboColour>{66051, 263430, 460809}));
}

TEST(ColoursSection, ColoursPastTheCapacityAreRefusedAndTheSectionGoesOn) {
    ColoursRun r(
        "Combo1: 1,2,3\n"
        "Combo2: 4,5,6\n"
        "Combo3: 7,8,9\n"
        "Combo4: bad\n"
        "Other: 1,2,3\n",
        2);
    // With room for two, the third colour is refused and the two already stored stay as they were.
    EXPECT_EQ(r.colours(), (std::vector<ComboColour>{66051, 263430}));
    // Other: 1,2,3 is a readable colour under another key, so it adds nothing to the count even
    // though the buffer is already full.
    EXPECT_EQ(r.run.map().RejectedLines, 2u) << "the third colour and the bad line";
    EXPECT_EQ(r.run.stop, r.run.input.end());
    EXPECT_TRUE(r.run.fixture.canaries_intact());

    // With no room at all the first colour is already refused: it counts as a rejected line and
    // the colour count stays at zero.
    ColoursRun none("Combo1: 1,2,3", 0);
    EXPECT_EQ(none.colour_count, 0u);
    EXPECT_EQ(none.run.map().RejectedLines, 1u);
    EXPECT_TRUE(none.run.fixture.canaries_intact());
}

TEST(ParseColour, ReadsNothingPastTheValue) {
    // Each value ends at the edge of readable memory.
    for (std::string_view text : {"1,2,3", "1,2,3,", "1,2,3,4", "1,2,", "1,2", "1"}) {
        GuardedBuffer buf(text);
        const OptionalColour c = parse_colour({buf.data(), buf.size()});
        // Three one-digit components and two commas take five characters, so length alone tells
        // the complete values here. A new row with longer numbers would break this shortcut: 10,20
        // has five characters but two components.
        EXPECT_EQ(c.present, text.size() >= 5) << text;
        if (c.present) {
            EXPECT_EQ(c.value, 66051u) << text;
        }
    }
}

}  // namespace
}  // namespace zembra
