// The reference parser that the benchmarks hold the engine against reads
// what the AVX2 library reads on generated files: the same hit objects,
// sliders, control points and timing points, with the same values, so that
// the two are timed over equal work.
#include <gtest/gtest.h>

#include <string>

#include "beatmap_generator.h"
#include "reference_parser.h"
#include "zembra_host.hpp"

namespace {

TEST(ReferenceParser, ReadsWhatTheEngineReadsOnAGeneratedCorpus) {
    const zembra::Engine engine = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    zembra::Record record;
    zembra_reference::ParsedMap ref;
    uint64_t sliders = 0, points = 0;
    // Enough files to meet every profile of the generator: column maps,
    // CR LF and BOM files, fractional positions, segment letters in paths.
    for (uint64_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE("file " + std::to_string(n));
        const std::string file = zembra_tools::generate_beatmap(1, n, 16 * 1024);
        record.parse(engine.interface_record(), file, ZEMBRA_ALL_SECTIONS);
        const zembra::Beatmap& m = record.map();
        zembra_reference::parse_map(file, &ref);

        EXPECT_EQ(ref.unread_lines, 0u);
        EXPECT_EQ(m.RejectedLines, 0u);
        EXPECT_EQ(ref.format_version, m.FormatVersion);
        EXPECT_EQ(ref.breaks.size(), m.Breaks.count);
        EXPECT_EQ(ref.combo_colours.size(), m.ComboColours.count);
        ASSERT_EQ(ref.timing_points.size(), m.TimingPoints.count);
        ASSERT_EQ(ref.hit_objects.size(), m.HitObjects.count);
        ASSERT_EQ(ref.sliders.size(), m.Sliders.count);
        ASSERT_EQ(ref.points.size(), m.PathPoints.count);
        sliders += ref.sliders.size();
        points += ref.points.size();
        // The engine moves the times of the oldest versions by their fixed
        // offset; the reference keeps times as written.
        const bool same_times = ref.format_version >= 5;

        for (size_t i = 0; i < ref.timing_points.size(); ++i) {
            const zembra_reference::TimingPoint& r = ref.timing_points[i];
            const zembra::TimingPoint& e = m.TimingPoints.items[i];
            if (same_times) {
                ASSERT_EQ(r.time, e.Time) << "timing point " << i;
            }
            ASSERT_EQ(r.meter, e.Meter) << "timing point " << i;
            ASSERT_EQ(r.volume, e.Volume) << "timing point " << i;
            ASSERT_EQ(r.uninherited, e.Uninherited != 0) << "timing point " << i;
            ASSERT_EQ(r.effects, e.Effects) << "timing point " << i;
        }
        for (size_t i = 0; i < ref.hit_objects.size(); ++i) {
            const zembra_reference::HitObject& r = ref.hit_objects[i];
            const zembra::HitObject& e = m.HitObjects.items[i];
            ASSERT_EQ(r.x, e.X) << "hit object " << i;
            ASSERT_EQ(r.y, e.Y) << "hit object " << i;
            if (same_times) {
                ASSERT_EQ(r.time, e.Time) << "hit object " << i;
            }
            ASSERT_EQ(r.type, e.Type) << "hit object " << i;
            ASSERT_EQ(r.hit_sound, e.HitSound) << "hit object " << i;
            ASSERT_EQ(r.slider, e.SliderIndex) << "hit object " << i;
        }
        for (size_t i = 0; i < ref.sliders.size(); ++i) {
            const zembra_reference::Slider& r = ref.sliders[i];
            const zembra::Slider& e = m.Sliders.items[i];
            ASSERT_EQ(r.curve, e.CurveType) << "slider " << i;
            ASSERT_EQ(r.first_point, e.FirstPoint) << "slider " << i;
            ASSERT_EQ(r.point_count, e.PointCount) << "slider " << i;
            ASSERT_EQ(r.slides, e.Slides) << "slider " << i;
            ASSERT_EQ(r.length, e.Length) << "slider " << i;
        }
        for (size_t i = 0; i < ref.points.size(); ++i) {
            ASSERT_EQ(ref.points[i].x, m.PathPoints.items[i].X) << "point " << i;
            ASSERT_EQ(ref.points[i].y, m.PathPoints.items[i].Y) << "point " << i;
        }
    }
    // The corpus holds the work the comparison is about.
    EXPECT_GT(sliders, 1000u);
    EXPECT_GT(points, 3000u);
}

}  // namespace
