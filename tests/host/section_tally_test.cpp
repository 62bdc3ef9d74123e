// The section tallies behind the helper's sizing: the definition on
// hand-made inputs, and the 16-byte loop against the definition on inputs
// that end at an unreadable page.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "section_tally.h"
#include "support/guarded_buffer.h"

namespace {

using zembra_host::InputTally;
using zembra_host::tally_input;

InputTally tally(std::string_view text, bool scalar) {
    zembra_test::GuardedBuffer buf(text);
    InputTally t;
    tally_input(buf.data(), buf.size(), &t, scalar);
    return t;
}

struct LineCase {
    const char* why;
    std::string text;
    zembra::SectionId section;
    uint64_t lines;
};

TEST(SectionTally, CountsTheNonEmptyLinesOfEachSection) {
    const LineCase cases[] = {
        {"lines before the first section hold no elements", "a\nb\n[Events]\nx\n", zembra::SectionEvents, 1},
        {"every terminator style; empty lines do not count", "[HitObjects]\n1\n\n2\r\n\r\n3\r4",
         zembra::SectionHitObjects, 4},
        {"CR LF is one line end", "[TimingPoints]\r\n1\r\n2\r\n", zembra::SectionTimingPoints, 2},
        {"a header on the last line, without terminator", "x\n[Colours]", zembra::SectionColours, 0},
        {"the next header line ends the section", "[Events]\n1\n[Colours]\n2\n3\n", zembra::SectionEvents, 1},
        {"... and opens the next one", "[Events]\n1\n[Colours]\n2\n3\n", zembra::SectionColours, 2},
        {"a repeated section adds up", "[Events]\n1\n[General]\nk:v\n[Events]\n2\n3\n", zembra::SectionEvents, 3},
        {"trailing blanks still end a section, and make it unknown", "[Events]\n1\n[Colours] \n2\n",
         zembra::SectionUnknown, 1},
        {"... so its lines count for no known section", "[Events]\n1\n[Colours] \n2\n", zembra::SectionColours, 0},
        {"a bracket after a blank is no header", "[Events]\n1\n [Colours]\n2\n", zembra::SectionEvents, 3},
        {"'[x' without ']' is an ordinary line", "[HitObjects]\n1\n[x\n2\n", zembra::SectionHitObjects, 3},
        {"'[]' is a header", "[HitObjects]\n1\n[]\n2\n", zembra::SectionHitObjects, 1},
        {"a bracket in the middle of a line is text", "[Events]\na [Colours]\n", zembra::SectionEvents, 1},
        {"a byte-order mark before the first header", "\xEF\xBB\xBF[Events]\n1\n", zembra::SectionEvents, 1},
        {"a lone CR ends lines", "[Events]\r1\r2\r", zembra::SectionEvents, 2},
        {"longer than any name is unknown", "[HitObjectsAndMore]\n1\n", zembra::SectionUnknown, 1},
    };
    for (const LineCase& c : cases) {
        for (bool scalar : {true, false}) {
            EXPECT_EQ(tally(c.text, scalar).sections[c.section].line_starts, c.lines)
                << c.why << (scalar ? " (definition)" : " (16-byte loop)");
        }
    }
}

TEST(SectionTally, CountsSliderMarksInHitObjectsAndCommasInEditor) {
    const std::string text =
        "osu file format v128\n[Editor]\nVelocityPresets: 1,2,3\n"
        "[HitObjects]\n1,1,1,2,0,B|1:1|L|2:2,1\n1,1,1,2,0,B3|4:4,1\n1,1,1,2,0,P|5:5,1,7,2|0,0:0|1:0\n";
    for (bool scalar : {true, false}) {
        const InputTally t = tally(text, scalar);
        EXPECT_EQ(t.sections[zembra::SectionEditor].commas, 2u);
        const zembra_host::SectionTally& o = t.sections[zembra::SectionHitObjects];
        EXPECT_EQ(o.line_starts, 3u);
        EXPECT_EQ(o.pipes, 7u);
        EXPECT_EQ(o.curve_letters, 4u);       // B, L, B, P
        EXPECT_EQ(o.letters_after_pipe, 1u);  // |L
        EXPECT_EQ(o.degree_starts, 1u);       // B3
        EXPECT_TRUE(t.typed_paths);
        EXPECT_EQ(o.commas, 0u) << "commas are counted in [Editor] only";
    }
}

TEST(SectionTally, PathSegmentsAreCountedUnlessTheHeaderSaysBelow128) {
    struct Case {
        const char* text;
        bool typed;
    } cases[] = {
        {"[HitObjects]\n", true},  // no header: the caller's version, which may be 128
        {"osu file format v128\n[HitObjects]\n", true},
        {"osu file format v127\n[HitObjects]\n", false},
        {"osu file format v14\r\nxx osu file format v200 yy\n[HitObjects]\n", true},  // the last one wins
        {"osu file format v200\n// osu file format v14\n[HitObjects]\n", true},      // comments are not read
        {"osu file format v200\nosu file format vx\n[HitObjects]\n", true},          // no digit: no version
        {"osu file format v-5000000000\n[HitObjects]\n", false},
        {"osu file format v+99999999999999999999\n[HitObjects]\n", true},
        {"[General]\nosu file format v14\n[HitObjects]\n", true},  // only lines before the first section
        {"\xEF\xBB\xBFosu file format v14\n[HitObjects]\n", false},
    };
    for (const Case& c : cases) {
        for (bool scalar : {true, false}) {
            EXPECT_EQ(tally(c.text, scalar).typed_paths, c.typed) << zembra_test::printable(c.text);
        }
    }
}

// Random texts over the bytes that matter, with headers mixed in, at every
// length around the block size: the loop must agree with the definition and
// never read past the end (the buffer ends at an unreadable page).
TEST(SectionTally, BlockLoopEqualsTheDefinition) {
    static const char* const kPieces[] = {"\n", "\r", "\r\n", "[", "]", "|", ",", "B", "C", "L", "P", "7",
                                          " ", "\t", "x", "[HitObjects]", "[Editor]", "[Events]",
                                          "[Colours]", "[TimingPoints]", "[x]", "|B", "B1", "\xEF\xBB\xBF"};
    std::mt19937_64 rng(11);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const size_t target = rng() % 200;
        if (rng() % 2) text = rng() % 2 ? "osu file format v14\n[HitObjects]\n" : "[HitObjects]\n";
        while (text.size() < target) text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
        const InputTally a = tally(text, true);
        const InputTally b = tally(text, false);
        for (int id = 0; id < 10; ++id) {
            ASSERT_EQ(a.sections[id], b.sections[id])
                << "section " << id << " of \"" << zembra_test::printable(text) << '"';
        }
    }
}

TEST(SectionTally, ManyBlocksFoldWithoutOverflow) {
    // More than 255 blocks of nothing but line starts and marks: the byte
    // lanes must be folded before they wrap.
    std::string text = "[HitObjects]\n";
    for (int i = 0; i < 5000; ++i) text += "B|\n";
    for (bool scalar : {true, false}) {
        const zembra_host::SectionTally& o = tally(text, scalar).sections[zembra::SectionHitObjects];
        EXPECT_EQ(o.line_starts, 5000u);
        EXPECT_EQ(o.pipes, 5000u);
        EXPECT_EQ(o.curve_letters, 5000u);
    }
}

}  // namespace
