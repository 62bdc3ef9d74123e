// The fast library against the scalar reference library on whole files:
// realistic generated maps, and the same maps with bytes mutated where the
// fast decoders are most likely to go wrong (digits, separators, signs,
// points, exponents, line ends, truncation at the end of the input). Every
// output byte must agree: the record (array pointers aside), every element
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

template <typename T>
void expect_same_elements(const T* a, const T* b, uint64_t count, const char* what,
                          const std::string& where) {
    for (uint64_t i = 0; i < count; ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
            ADD_FAILURE() << what << "[" << i << "] differs: " << where;
            return;
        }
    }
}

void compare_libraries(const std::string& input, const Capacities& caps, int32_t format_version,
                       const std::string& where) {
    const GuardedBuffer buf(input);
    BeatmapFixture fast(caps);
    BeatmapFixture scalar(caps);
    // A file without a header keeps the caller's version.
    fast.map.FormatVersion = format_version;
    scalar.map.FormatVersion = format_version;
    fast.parse(fast_engine(), buf.view(), ZEMBRA_ALL_SECTIONS);
    scalar.parse(scalar_engine(), buf.view(), ZEMBRA_ALL_SECTIONS);

    const Beatmap a = without_array_pointers(fast.map);
    const Beatmap b = without_array_pointers(scalar.map);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "record differs: " << where;
    ASSERT_TRUE(fast.canaries_intact()) << where;
    ASSERT_TRUE(scalar.canaries_intact()) << where;
    const Beatmap& m = fast.map;
    expect_same_elements(m.Breaks.items, scalar.map.Breaks.items, m.Breaks.count, "Breaks", where);
    expect_same_elements(m.ComboColours.items, scalar.map.ComboColours.items, m.ComboColours.count,
                         "ComboColours", where);
    expect_same_elements(m.TimingPoints.items, scalar.map.TimingPoints.items, m.TimingPoints.count,
                         "TimingPoints", where);
    expect_same_elements(m.HitObjects.items, scalar.map.HitObjects.items, m.HitObjects.count,
                         "HitObjects", where);
    expect_same_elements(m.Sliders.items, scalar.map.Sliders.items, m.Sliders.count, "Sliders", where);
    expect_same_elements(m.PathSegments.items, scalar.map.PathSegments.items, m.PathSegments.count,
                         "PathSegments", where);
    expect_same_elements(m.PathPoints.items, scalar.map.PathPoints.items, m.PathPoints.count,
                         "PathPoints", where);
    expect_same_elements(m.VelocityPresets.items, scalar.map.VelocityPresets.items,
                         m.VelocityPresets.count, "VelocityPresets", where);
}

TEST(WholeFileEquivalence, GeneratedMapsAndTheirMutants) {
    const uint64_t files = env_count("ZEMBRA_EQUIVALENCE_FILES", 24);
    const uint64_t mutants = env_count("ZEMBRA_EQUIVALENCE_MUTATIONS", 24);
    constexpr int32_t kVersions[] = {4, 14, 127, 128};
    zembra_tools::CorpusRng rng(0x5eed0f11e5u);
    uint64_t fast_lines = 0;
    for (uint64_t n = 1; n <= files; ++n) {
        const std::string base = zembra_tools::generate_beatmap(7, n, 12 * 1024);
        for (uint64_t k = 0; k <= mutants; ++k) {
            const std::string input = k == 0 ? base : mutate(base, rng);
            const int32_t version = kVersions[rng.below(4)];
            const std::string where = "file " + std::to_string(n) + " mutant " + std::to_string(k);
            compare_libraries(input, draw_capacities(rng, input), version, where);
            if (HasFatalFailure()) return;
        }
        // The unmutated maps must actually exercise the fast routes.
        BeatmapFixture probe(Capacities::all(1 << 16));
        const GuardedBuffer buf(base);
        probe.parse(fast_engine(), buf.view(), ZEMBRA_ALL_SECTIONS);
        fast_lines += probe.map.FastObjectLines;
    }
    EXPECT_GT(fast_lines, 0u);
}

}  // namespace
}  // namespace zembra_test
