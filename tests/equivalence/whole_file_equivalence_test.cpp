// The fast (AVX2) library against the baseline library on whole files:
// realistic generated maps, and the same maps with bytes mutated where the
// fast decoders are most likely to go wrong (digits, separators, signs,
// points, exponents, line ends, truncation at the end of the input). Every
// output byte must agree (library_pair.h): the record, every element
// written, every counter, and the canaries behind every array.
//
// ZEMBRA_EQUIVALENCE_FILES raises the number of base files (default 24) and
// ZEMBRA_EQUIVALENCE_MUTATIONS the mutants per file (default 24).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "beatmap_generator.h"
#include "corpus_rng.h"
#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/library_pair.h"

namespace zembra_test {
namespace {

uint64_t env_count(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

// Bytes the mutations draw from: what the line grammars branch on.
constexpr char kMutationBytes[] = "0123456789,,,:::|||.-+ \t\r\nBLPCeEnN[]/x";

std::string mutate(const std::string& base, zembra_tools::CorpusRng& rng) {
    std::string s = base;
    const uint32_t edits = 1 + rng.below(6);
    for (uint32_t i = 0; i < edits && !s.empty(); ++i) {
        // Most edits land in the second half of the file, among the hit
        // objects and timing points where the decoders work.
        const uint32_t size = static_cast<uint32_t>(s.size());
        const uint32_t at = rng.below(2) == 0 ? size / 2 + rng.below(size - size / 2) : rng.below(size);
        const char byte = kMutationBytes[rng.below(sizeof kMutationBytes - 1)];
        switch (rng.below(6)) {
            case 0:
            case 1:
                s[at] = byte;
                break;
            case 2:
                s.insert(s.begin() + at, byte);
                break;
            case 3:
                s.erase(at, 1);
                break;
            case 4:  // a digit run grows past every fast width
                s.insert(at, std::string(1 + rng.below(12), static_cast<char>('0' + rng.below(10))));
                break;
            default:  // the input ends mid-line, at the guard page
                s.resize(at);
                break;
        }
    }
    return s;
}

Capacities draw_capacities(zembra_tools::CorpusRng& rng, const std::string& input) {
    const uint64_t lines = 2 + static_cast<uint64_t>(std::count(input.begin(), input.end(), '\n'));
    Capacities caps = Capacities::all(lines * 4);
    // Now and then one array is nearly or completely full.
    if (rng.below(4) == 0) {
        const uint64_t small = rng.below(6);
        switch (rng.below(8)) {
            case 0: caps.breaks = small; break;
            case 1: caps.colours = small; break;
            case 2: caps.timing_points = small; break;
            case 3: caps.hit_objects = small; break;
            case 4: caps.sliders = small; break;
            case 5: caps.path_segments = small; break;
            case 6: caps.path_points = small; break;
            default: caps.velocity_presets = small; break;
        }
    }
    return caps;
}

TEST(WholeFileEquivalence, GeneratedMapsAndTheirMutants) {
    const uint64_t files = env_count("ZEMBRA_EQUIVALENCE_FILES", 24);
    const uint64_t mutants = env_count("ZEMBRA_EQUIVALENCE_MUTATIONS", 24);
    constexpr int32_t kVersions[] = {4, 14, 127, 128};
    zembra_tools::CorpusRng rng(0x5eed0f11e5u);
    LibraryPair pair;
    uint64_t fast_lines = 0;
    for (uint64_t n = 1; n <= files; ++n) {
        const std::string base = zembra_tools::generate_beatmap(7, n, 12 * 1024);
        for (uint64_t k = 0; k <= mutants; ++k) {
            const std::string input = k == 0 ? base : mutate(base, rng);
            const int32_t version = kVersions[rng.below(4)];
            // A file without a header keeps the caller's version.
            const GuardedBuffer buf(input);
            const CheckResult r = pair.parse(buf, ZEMBRA_ALL_SECTIONS, draw_capacities(rng, input),
                                             with_version(version));
            ASSERT_TRUE(r.ok()) << "file " << n << " mutant " << k << ": " << r.message;
        }
        // The unmutated maps must actually exercise the fast routes.
        BeatmapFixture probe(Capacities::all(1 << 16));
        const GuardedBuffer buf(base);
        probe.parse(avx2_engine(), buf.view(), ZEMBRA_ALL_SECTIONS);
        fast_lines += probe.map.FastObjectLines;
    }
    EXPECT_GT(fast_lines, 0u);
}

}  // namespace
}  // namespace zembra_test
