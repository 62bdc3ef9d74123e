// identify_section: a header line is a known section only when its whole
// untrimmed text is one of the eight header texts, byte for byte.
#include <gtest/gtest.h>

#include <string_view>

#include "driver/section_table.h"
#include "support/guarded_buffer.h"

namespace zembra {
namespace {

TEST(IdentifySection, Table) {
    const struct {
        std::string_view line;
        SectionId id;
        const char* why;
    } cases[] = {
        {"[General]", SectionGeneral, "known"},
        {"[Editor]", SectionEditor, "known"},
        {"[Metadata]", SectionMetadata, "known"},
        {"[Difficulty]", SectionDifficulty, "known"},
        {"[Events]", SectionEvents, "known"},
        {"[TimingPoints]", SectionTimingPoints, "known, the longest name"},
        {"[Colours]", SectionColours, "known"},
        {"[HitObjects]", SectionHitObjects, "known"},
        {"[General] ", SectionUnknown, "trailing blank is not trimmed"},
        {"[general]", SectionUnknown, "case matters"},
        {"[Colors]", SectionUnknown, "spelling matters"},
        {"[TimingPoints]x", SectionUnknown, "15 bytes: longer than every name"},
        {"[TimingPoint]", SectionUnknown, "a prefix of a name"},
        {"[]", SectionUnknown, "empty name"},
        {"", SectionUnknown, "empty text"},
    };
    for (const auto& c : cases) {
        zembra_test::GuardedBuffer buf(c.line);
        EXPECT_EQ(identify_section(buf.data(), buf.end()), c.id) << c.why << ": " << c.line;
    }
}

}  // namespace
}  // namespace zembra
