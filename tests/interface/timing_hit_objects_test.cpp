// [TimingPoints] and [HitObjects] through the export of both libraries: a
// small hand-written file, its elements and counters, the untouched rest of
// the record, the canaries, and the AVX2 library against the baseline one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/library_pair.h"

namespace zembra_test {
namespace {

constexpr zembra::SectionMask kMask =
    ZEMBRA_SECTION_BIT(zembra::SectionTimingPoints) | ZEMBRA_SECTION_BIT(zembra::SectionHitObjects);

// The file carries no header line, so the format version is the one the
// caller leaves in the record. The last line has no terminator: the input
// ends at a guard page.
std::string sample_file() {
    return "\r\n"
           "[General]\r\n"
           "AudioFilename: song.mp3\r\n"
           "\r\n"
           "[TimingPoints]\r\n"
           "0,500,4,2,1,60,1,0\r\n"
           "1500,-50,3,1,0,70,0,1\r\n"
           "2000,NaN,4,0,0,100,0,0\r\n"
           "2500 , 333.333333333333 , 4 , 1 , 0 , 100 , 1 , 0\r\n"
           "3000,250,4,1,0,100,1,0,columns after the eighth are ignored, however long they run\r\n"
           "not a point\r\n"
           "\r\n"
           "[HitObjects]\r\n"
           "// comment line\r\n"
           "256,192,1000,5,0,0:0:0:0:\r\n"
           " 100,100,1500,1,2\r\n"
           "100.6,-20.4,2000,2,0,B|200:200|L|300:100,2,150.5,2|0,0:0|1:0,0:0:0:0:\r\n"
           "300,300,2500,6,0,P|310:320|330:340,1\r\n"
           "256,192,3000,12,0,4000,0:0:0:0:\r\n"
           "64,192,5000,128,0,5500:0:0:0:0:\r\n"
           "1,2,3000000000,1,0\r\n"
           "1,2,6000,1,0";
}

// Both libraries over the same guarded input, each into its own fixture
// with the given format version.
struct BothEngines {
    GuardedBuffer input;
    LibraryPair pair;
    CheckResult result;
    const BeatmapFixture& fast = pair.fast;

    BothEngines(std::string_view text, int32_t version, const Capacities& caps)
        : input(text), result(pair.parse(input, kMask, caps, with_version(version))) {}

    void expect_identical() const { EXPECT_TRUE(result.ok()) << result.message; }
};

std::string_view text_of(zembra::StrView v) { return {v.data, static_cast<size_t>(v.size)}; }

// Every byte of the record that these sections and the end step do not
// write still holds the sentinel.
void expect_sentinel_elsewhere(const zembra::Beatmap& m) {
    struct Range {
        size_t offset, size;
    };
    // Written: FormatVersion (by the caller), the clamped CircleSize, every array's count
    // and the four counters. ApproachRate takes OverallDifficulty's
    // sentinel value, so its bytes stay the sentinel too.
    const Range written[] = {
        {offsetof(zembra::Beatmap, FormatVersion), 4},    {offsetof(zembra::Beatmap, CircleSize), 8},
        {offsetof(zembra::Beatmap, Breaks) + 8, 8},       {offsetof(zembra::Beatmap, ComboColours) + 8, 8},
        {offsetof(zembra::Beatmap, TimingPoints) + 8, 8}, {offsetof(zembra::Beatmap, HitObjects) + 8, 8},
        {offsetof(zembra::Beatmap, Sliders) + 8, 8},      {offsetof(zembra::Beatmap, PathSegments) + 8, 8},
        {offsetof(zembra::Beatmap, PathPoints) + 8, 8},   {offsetof(zembra::Beatmap, VelocityPresets) + 8, 8},
        {offsetof(zembra::Beatmap, FastObjectLines), 16},
    };
    // Array item pointers are the fixture's, not sentinel bytes.
    const Range pointers[] = {
        {offsetof(zembra::Beatmap, Breaks), 8},       {offsetof(zembra::Beatmap, ComboColours), 8},
        {offsetof(zembra::Beatmap, TimingPoints), 8}, {offsetof(zembra::Beatmap, HitObjects), 8},
        {offsetof(zembra::Beatmap, Sliders), 8},      {offsetof(zembra::Beatmap, PathSegments), 8},
        {offsetof(zembra::Beatmap, PathPoints), 8},   {offsetof(zembra::Beatmap, VelocityPresets), 8},
    };
    for (size_t i = 0; i < sizeof(zembra::Beatmap); ++i) {
        bool skip = false;
        for (const Range& r : written) skip |= i >= r.offset && i < r.offset + r.size;
        for (const Range& r : pointers) skip |= i >= r.offset && i < r.offset + r.size;
        if (!skip) {
            EXPECT_TRUE(sentinel_kept(m, i, 1)) << "byte " << i << " of the record";
        }
    }
}

TEST(TimingAndHitObjects, SmallFileThroughBothLibraries) {
    BothEngines run(sample_file(), 14, Capacities{});
    run.expect_identical();
    const BeatmapFixture& fx = run.fast;
    const zembra::Beatmap& m = fx.map;
    EXPECT_TRUE(run.fast.canaries_intact());
    expect_sentinel_elsewhere(m);

    EXPECT_EQ(m.FormatVersion, 14);
    EXPECT_EQ(m.FastObjectLines, 5u);
    EXPECT_EQ(m.GeneralObjectLines, 2u);
    EXPECT_EQ(m.RejectedLines, 3u)
        << "'not a point', the slider with a letter after '|' below 128, the time beyond the range";

    ASSERT_EQ(m.TimingPoints.count, 5u);
    const zembra::TimingPoint* tp = m.TimingPoints.items;
    EXPECT_EQ(tp[0].Time, 0);
    EXPECT_EQ(tp[0].BeatLength, 500);
    EXPECT_EQ(tp[0].SampleSet, 2);
    EXPECT_EQ(tp[0].Volume, 60);
    EXPECT_EQ(tp[1].Meter, 3);
    EXPECT_EQ(tp[1].BeatLength, -50);
    EXPECT_EQ(tp[1].Uninherited, 0);
    EXPECT_EQ(tp[1].Effects, 1);
    EXPECT_TRUE(std::isnan(tp[2].BeatLength));
    EXPECT_EQ(tp[3].BeatLength, 333.333333333333);
    EXPECT_EQ(tp[3].SampleSet, 1);
    EXPECT_EQ(tp[3].Volume, 100);
    EXPECT_EQ(tp[4].Time, 3000);
    EXPECT_EQ(tp[4].Uninherited, 1);
    const zembra::HitObject* ho = m.HitObjects.items;
    EXPECT_EQ(ho[0].Type, 5);
    EXPECT_EQ(ho[0].NewCombo, 1);
    EXPECT_EQ(text_of(ho[0].HitSample), "0:0:0:0:");
    EXPECT_EQ(ho[1].X, 100.0f);
    EXPECT_EQ(ho[1].HitSound, 2);
    EXPECT_EQ(ho[1].NewCombo, 0);
    EXPECT_EQ(ho[1].HitSample.data, nullptr);
    EXPECT_EQ(ho[2].SliderIndex, 0);
    EXPECT_EQ(ho[2].EndTime, 0.0);
    EXPECT_EQ(ho[2].NewCombo, 1);
    EXPECT_EQ(ho[3].X, 256.0f);
    EXPECT_EQ(ho[3].EndTime, 4000);
    EXPECT_EQ(ho[3].NewCombo, 1);
    EXPECT_EQ(ho[4].EndTime, 5500);
    EXPECT_EQ(ho[4].NewCombo, 0);
    EXPECT_EQ(ho[5].Time, 6000);
    EXPECT_EQ(ho[5].NewCombo, 0) << "a hold note stood between it and the spinner";

    ASSERT_EQ(m.Sliders.count, 1u);
    ASSERT_EQ(m.PathPoints.count, 2u);
    EXPECT_EQ(m.PathSegments.count, 0u);
    const zembra::Slider& s = m.Sliders.items[0];
    EXPECT_EQ(s.CurveType, 'P');
    EXPECT_EQ(s.FirstPoint, 0u);
    EXPECT_EQ(s.PointCount, 2u);
    EXPECT_EQ(s.Length, 0.0);
    EXPECT_EQ(s.EdgeSounds.data, nullptr);
    EXPECT_EQ(m.PathPoints.items[1].Y, 340.0f);
}

TEST(TimingAndHitObjects, TypedRunsAndTimeOffsetByVersion) {
    // Version 128: the slider with its 'L' run is stored with two segments.
    BothEngines v128(sample_file(), 128, Capacities{});
    v128.expect_identical();
    const zembra::Beatmap& m = v128.fast.map;
    ASSERT_EQ(m.Sliders.count, 2u);
    ASSERT_EQ(m.PathPoints.count, 4u);
    ASSERT_EQ(m.PathSegments.count, 2u) << "two runs for the first slider, none for 'P' alone";
    EXPECT_EQ(m.Sliders.items[1].FirstPoint, 2u);
    EXPECT_EQ(m.Sliders.items[1].FirstSegment, 2u);
    EXPECT_EQ(m.Sliders.items[1].SegmentCount, 0u);
    const zembra::Slider& s = m.Sliders.items[0];
    EXPECT_EQ(s.CurveType, 'B');
    EXPECT_EQ(s.Slides, 2);
    EXPECT_EQ(s.Length, 150.5);
    EXPECT_EQ(text_of(s.EdgeSounds), "2|0");
    EXPECT_EQ(text_of(s.EdgeSets), "0:0|1:0");
    EXPECT_EQ(m.PathSegments.items[1].Type, 'L');
    EXPECT_EQ(m.PathSegments.items[1].FirstPoint, 1u);
    EXPECT_EQ(m.PathPoints.items[1].X, 300.0f);
    EXPECT_EQ(m.HitObjects.items[2].X, 100.6f) << "fractions kept from 128";
    EXPECT_EQ(text_of(m.HitObjects.items[2].HitSample), "0:0:0:0:");
    EXPECT_EQ(m.RejectedLines, 2u);

    // Version 4: every time is shifted by 24.
    BothEngines v4(sample_file(), 4, Capacities{});
    v4.expect_identical();
    EXPECT_EQ(v4.fast.map.TimingPoints.items[1].Time, 1524);
    EXPECT_EQ(v4.fast.map.HitObjects.items[0].Time, 1024);
    EXPECT_EQ(v4.fast.map.HitObjects.items[3].EndTime, 4024);
    EXPECT_EQ(v4.fast.map.HitObjects.items[4].EndTime, 5524);
}

TEST(TimingAndHitObjects, SmallCapacitiesNeverOverflow) {
    for (uint64_t cap = 0; cap <= 3; ++cap) {
        BothEngines run(sample_file(), 128, Capacities::all(cap));
        run.expect_identical();
        const zembra::Beatmap& m = run.fast.map;
        EXPECT_LE(m.TimingPoints.count, cap);
        EXPECT_LE(m.HitObjects.count, cap);
        EXPECT_LE(m.Sliders.count, cap);
        EXPECT_LE(m.PathSegments.count, cap);
        EXPECT_LE(m.PathPoints.count, cap);
        EXPECT_TRUE(run.fast.canaries_intact()) << "capacity " << cap;
        EXPECT_TRUE(run.pair.baseline.canaries_intact()) << "capacity " << cap;
        // Counters do not depend on the capacity; every line lost to a full
        // array is one more rejected line.
        EXPECT_EQ(m.FastObjectLines, 5u);
        EXPECT_EQ(m.GeneralObjectLines, 2u);
        const uint64_t lost_points = 5 - m.TimingPoints.count;
        const uint64_t lost_objects = 7 - m.HitObjects.count;
        EXPECT_EQ(m.RejectedLines, 2u + lost_points + lost_objects) << "capacity " << cap;
    }
}

// Every prefix of a few typical lines and every single-byte substitution
// from a small alphabet of separators, signs and digits: the libraries must
// agree on each. The lines sit in one section each, the last one ending at
// the guard page.
TEST(TimingAndHitObjects, MutatedLinesAgreeBetweenLibraries) {
    const std::string_view timing_lines[] = {
        "1000,333.33,4,2,1,60,1,0",
        "  -20 , -100.5 ,0,3,12,-5,1abc,8,more,columns,after,the,eighth,to,pass,64,bytes",
    };
    const std::string_view object_lines[] = {
        "256,192,12345,1,0,0:0:0:0:",
        "64,192,500,128,0,900:0:0:0:0:",
        "1,2,3000,12,0,5000,1:2:3:4:x.wav",
        "100,100,2000,6,0,B|200:200|L|300:100|40:50,2,150.5,2|0,0:0|1:0,0:0:0:0:",
        "1.5,-2,300,2,0,B3|1 : 2|3:4,-1,-7,,0:0|1:1|x,0:0:x",
    };
    const std::string_view alphabet = ",:|. -+9xeB";
    auto mutations = [&](std::string_view line) {
        std::string body;
        for (size_t n = 0; n <= line.size(); ++n) body += std::string(line.substr(0, n)) + "\n";
        for (size_t i = 0; i < line.size(); ++i) {
            for (char c : alphabet) {
                std::string m(line);
                m[i] = c;
                body += m + "\n";
            }
        }
        return body;
    };
    for (int version : {14, 128}) {
        for (std::string_view line : timing_lines) {
            std::string file = "[TimingPoints]\n" + mutations(line) + std::string(line);
            BothEngines run(file, version, Capacities{.timing_points = 4096});
            run.expect_identical();
            EXPECT_GT(run.fast.map.TimingPoints.count, 0u);
        }
        for (std::string_view line : object_lines) {
            std::string file = "[HitObjects]\n" + mutations(line) + std::string(line);
            BothEngines run(file, version, Capacities::all(4096));
            run.expect_identical();
            EXPECT_GT(run.fast.map.HitObjects.count, 0u);
            EXPECT_TRUE(run.fast.canaries_intact());
        }
    }
}

}  // namespace
}  // namespace zembra_test
