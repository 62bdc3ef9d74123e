// The corpus generator's size band: every file lands within 0.75 to 1.25
// times the size asked for, at small sizes (where the sections around the
// play data weigh most) and large ones (where CR LF line ends add a byte
// per line), for more than one seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "beatmap_generator.h"

namespace {

TEST(CorpusSize, EveryFileLandsInTheBand) {
    struct Case {
        uint64_t size;
        uint64_t files;
    };
    const Case cases[] = {{2 << 10, 100}, {4 << 10, 100}, {16 << 10, 100}, {64 << 10, 100}, {1 << 20, 8}};
    for (const Case& c : cases) {
        for (uint64_t seed : {1u, 2u}) {
            for (uint64_t n = 1; n <= c.files; ++n) {
                const double ratio = static_cast<double>(zembra_tools::generate_beatmap(seed, n, c.size).size()) /
                                     static_cast<double>(c.size);
                EXPECT_GE(ratio, zembra_tools::kSizeBandLow) << "size " << c.size << ", seed " << seed << ", file " << n;
                EXPECT_LE(ratio, zembra_tools::kSizeBandHigh) << "size " << c.size << ", seed " << seed << ", file " << n;
            }
        }
    }
}

}  // namespace
