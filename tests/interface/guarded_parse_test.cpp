// Whole parses at the edge of readable memory: every prefix of a complete
// file (so the input ends at every byte of every kind of line) is placed
// right before a guard page and parsed by both libraries. Neither may read
// past the input or write past an array's capacity, and the shipped library
// must fill the record exactly as the one without fast paths does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/guarded_buffer.h"
#include "support/library_pair.h"
#include "support/sample_beatmap.h"

namespace zembra_test {
namespace {

std::string with_line_ends(const std::string& text, const char* terminator) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += terminator;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(GuardedParse, EveryPrefixOfAFileInBothLibraries) {
    const std::string lf = kSampleBeatmap;
    const std::string variants[] = {lf, with_line_ends(lf, "\r\n"), with_line_ends(lf, "\r"),
                                    "\xEF\xBB\xBF" + lf};
    // Room for everything in the file, and arrays that fill up part way.
    const Capacities capacities[] = {Capacities::all(16), Capacities::all(2)};
    const zembra::SectionMask masks[] = {
        ZEMBRA_ALL_SECTIONS | ZEMBRA_SECTION_BIT(zembra::SectionUnknown),
        ZEMBRA_SECTION_BIT(zembra::SectionHitObjects) | ZEMBRA_SECTION_BIT(zembra::SectionEditor)};
    GuardedBuffer input;
    LibraryPair pair;
    size_t failures = 0;
    for (const std::string& text : variants) {
        for (size_t len = 0; len <= text.size(); ++len) {
            input.assign(std::string_view(text).substr(0, len));
            for (const Capacities& caps : capacities) {
                for (zembra::SectionMask mask : masks) {
                    const CheckResult r = pair.parse(input, mask, caps);
                    if (!r && ++failures <= 5) {
                        ADD_FAILURE() << "prefix of " << len << " bytes, mask " << mask << ": "
                                      << r.message << "\n"
                                      << printable(input.view());
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
}  // namespace zembra_test
