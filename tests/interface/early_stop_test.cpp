// The section walk stops at the first section header that is not requested
// once every requested known section has been met; the rest of the input is
// not looked at. That is observable from outside: the input here has an
// unreadable page after the header where the walk must stop. A walk that
// stops returns normally; a walk that goes on (to skip or read the next
// section) faults in the hole, which the death test sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"

namespace zembra_test {
namespace {

constexpr zembra::SectionMask kGeneral = ZEMBRA_SECTION_BIT(zembra::SectionGeneral);
constexpr zembra::SectionMask kEditor = ZEMBRA_SECTION_BIT(zembra::SectionEditor);
constexpr zembra::SectionMask kUnknownBit = ZEMBRA_SECTION_BIT(zembra::SectionUnknown);

// After the last header line before the hole: enough plain bytes that the
// widest block load from that line's start stays readable, and no byte that
// ends a line or could start a section.
const std::string kFiller(96, 'x');

// A parse that faulted: killed by the signal, or (under AddressSanitizer)
// stopped by its report with a non-zero status.
bool faulted(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }
bool returned(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(EarlyStopDeathTest, WalkStopsOrGoesOnByTheMask) {
    const struct {
        std::string before_hole;
        zembra::SectionMask mask;
        bool goes_on;
        const char* why;
    } cases[] = {
        {"osu file format v14\n[General]\na: 1\n[Editor]\n", kGeneral, false,
         "only [General]: the next known section ends the walk"},
        {"[General]\n[Mapper notes]\n", kGeneral, false, "an unknown section ends it too"},
        {"[General]\n[Mapper notes]\nx\n[Editor]\n", kGeneral | kUnknownBit, false,
         "with bit 9 the unknown section is passed, the next known one ends it"},
        {"[General]\n[Mapper notes]\n", kGeneral | kUnknownBit, true,
         "with bit 9 an unknown section is skipped, not the end"},
        {"[Mapper notes]\n[Other notes]\n", kUnknownBit, true,
         "bit 9 alone: unknown sections never end the walk"},
        {"[General]\n[General]\n", kGeneral, true, "a requested section met again is read again"},
        {"[Editor]\n[Metadata]\n", kGeneral | kEditor, true,
         "[General] still awaited: unrequested sections are skipped"},
        {"[General] \n[Editor]\n", kGeneral, true,
         "'[General] ' is unknown: [General] is still awaited"},
        {"\xEF\xBB\xBF[General]\n[Editor]\n", kGeneral, false,
         "after a byte-order mark the first line is a section header"},
        {"osu file format v14\n[General]\n", 0, false, "no section requested: the first header ends it"},
        {"osu file format v14\n[General]\n", 0xFFFFFC01u, false, "bit 0 and bits 10 to 31 are ignored"},
        {"[HitObjects]\n", ZEMBRA_ALL_SECTIONS, true, "every section requested: the walk goes on"},
    };
    for (const NamedEngine& engine : both_engines()) {
        for (const auto& c : cases) {
            HoledBuffer input(c.before_hole + kFiller, "\n[General]\nAudioFilename: late.mp3\n");
            BeatmapFixture f;
            auto parse_and_return = [&] {
                f.parse(engine.api, input.view(), c.mask);
                std::_Exit(0);
            };
            if (c.goes_on) {
                EXPECT_EXIT(parse_and_return(), faulted, "") << engine.name << ", " << c.why;
            } else {
                EXPECT_EXIT(parse_and_return(), returned, "") << engine.name << ", " << c.why;
            }
        }
    }
}

}  // namespace
}  // namespace zembra_test
