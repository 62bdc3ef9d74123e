// The drawing code's own logic: curve geometry and its bounds, which
// control points each typed run of a slider gets, combo numbers and colours,
// times on the axes, and text made safe for XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curve_geometry.h"
#include "map_facts.h"
#include "slider_runs.h"
#include "svg_document.h"
#include "time_axis.h"

namespace {

using zembra_draw::Vec2;

// Projects p onto the line through a and b and clamps the position t to 0..1, so a point beyond an
// end is measured to that end. For p (5, 3), a (0, 0), b (10, 0): len2 is 100, t is 0.5 and the
// distance is 3.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // When a and b coincide, len2 is zero and the division would give NaN; t = 0 measures to a
    // instead.
    const double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The smallest distance to the segments between neighbouring points, not to the points themselves,
// so sparse samples on a flat stretch cost nothing. A path of fewer than two points has no segment
// and gives INFINITY, which fails a "less than" check instead of passing it.
double distance_to_path(Vec2 p, const std::vector<Vec2>& path) {
    double best = INFINITY;
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, segment_distance(p, path[i - 1], path[i]));
    return best;
}

// The ends are compared exactly, so the path must hand back the first and last control point
// themselves and not values recomputed from an angle, which could differ in the last bits.
TEST(PerfectCircleArc, StartsAtTheFirstPassesTheSecondEndsAtTheThird) {
    struct Case {
        const char* why;
        Vec2 a, b, c;
    };
    // In the first case the centre is (50, 52.5) and the radius 72.5: the distance to (0, 0) is
    // hypot(50, 52.5) = 72.5, and to (50, -20) it is 52.5 + 20. The third case has radius 100
    // about the origin, and its short quarter from a to c would miss b.
    const Case cases[] = {
        {"a quarter-ish arc bulging up", {0, 0}, {50, -20}, {100, 0}},
        {"the same bulging down: the other way round", {0, 0}, {50, 20}, {100, 0}},
        {"three quarters of a turn: the long way, through b", {100, 0}, {0, -100}, {0, 100}},
        {"almost a full turn", {100, 0}, {-100, 0}, {99.5, 10}},
        {"fractional positions", {12.5, 300.25}, {200.75, 180.5}, {401.125, 310}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<Vec2> controls{c.a, c.b, c.c};
        const std::vector<Vec2> path = zembra_draw::perfect_circle_path(controls);
        // More points than the three controls proves that the straight-line fallback was not
        // taken. It is an ASSERT because front() and back() below need a path that is not empty.
        ASSERT_GT(path.size(), 3u);
        EXPECT_EQ(path.front(), c.a);
        EXPECT_EQ(path.back(), c.c);
        // Tells the right arc from its complement, which has the same ends and the same circle. In
        // the three-quarter case the wrong arc comes no nearer to b than a itself, about 141 away.
        // The half unit leaves room for b falling between two samples.
        EXPECT_LT(distance_to_path(c.b, path), 0.5);
        const auto circle = zembra_draw::circle_through(c.a, c.b, c.c);
        ASSERT_TRUE(circle.has_value());
        for (const Vec2& p : path) {
            // The tolerance grows with the radius, since rounding does too; the small constant
            // keeps it above zero for tiny circles.
            EXPECT_NEAR(std::hypot(p.x - circle->centre.x, p.y - circle->centre.y), circle->radius, 1e-6 * circle->radius + 1e-9);
        }
    }
}

// Where no single circle passes through three distinct points, or there are not three points, the
// result is the control list itself: same points, same order, nothing added.
TEST(PerfectCircleArc, FallsBackToStraightLines) {
    const std::vector<std::vector<Vec2>> cases = {
        {{0, 0}, {50, 50}, {100, 100}},           // collinear
        {{0, 0}, {100, 0}, {50, 0}},              // collinear, the middle one outside
        {{0, 0}, {50, 10}, {0, 0}},               // first and last coincide
        {{0, 0}, {0, 0}, {50, 10}},               // first and second coincide
        {{0, 0}, {100, 50}},                      // two points
        {{0, 0}, {50, -20}, {100, 0}, {150, 40}}, // four points
    };
    for (const auto& controls : cases) {
        EXPECT_EQ(zembra_draw::perfect_circle_path(controls), controls);
    }
}

TEST(Bezier, EndsAtItsEndPointsAtEveryDegree) {
    std::vector<Vec2> controls{{10, 10}};
    // The list grows by one point per round, so degrees 1 to 23 are covered. The y values
    // alternate between 300 and the low twenties to forties, so neighbours never coincide and no
    // round is split at a repeated point.
    for (int n = 2; n <= 24; ++n) {
        controls.push_back({10.0 + 20 * n, n % 2 ? 300.0 : 20.0 + n});
        const std::vector<Vec2> path = zembra_draw::bezier_path(controls);
        EXPECT_EQ(path.front(), controls.front()) << n << " points";
        EXPECT_EQ(path.back(), controls.back()) << n << " points";
    }
}

// The textbook construction, quadratic in the degree: the reference the
// linear evaluation is held to.
Vec2 de_casteljau(std::vector<Vec2> work, double t) {
    // Each level replaces a point by the mix of itself and its right neighbour, leaving one point
    // fewer. At t = 0.5, (0, 0), (50, 100), (100, 0) become (25, 50), (75, 50) and then (50, 50).
    // The list must hold at least one point, or size() - 1 would wrap around.
    for (size_t level = work.size() - 1; level > 0; --level) {
        // The order matters because the work is done in place: going upwards, work[i + 1] still
        // holds the previous level's value when it is read.
        for (size_t i = 0; i < level; ++i) {
            work[i] = {work[i].x + (work[i + 1].x - work[i].x) * t, work[i].y + (work[i + 1].y - work[i].y) * t};
        }
    }
    return work[0];
}

TEST(Bezier, BernsteinWeightsGiveDeCasteljausPoint) {
    const std::vector<Vec2> quadratic{{0, 0}, {50, 100}, {100, 0}};
    EXPECT_EQ(zembra_draw::bezier_point(quadratic, 0.5), (Vec2{50, 50}));
    std::vector<Vec2> controls;
    // Starts from a single point, degree 0, where both evaluations must return that point for
    // every t.
    for (int n = 1; n <= 40; ++n) {
        controls.push_back({std::fmod(n * 97.0, 512), std::fmod(n * 61.0, 384) - 20 * (n % 3)});
        // The values next to 0 and 1 make the powers of t or 1 - t extremely small, which is where
        // a weight computed by products or logarithms would first lose accuracy.
        for (double t : {0.0, 1e-9, 0.013, 0.25, 0.5, 0.61, 0.9, 1 - 1e-9, 1.0}) {
            const Vec2 want = de_casteljau(controls, t), got = zembra_draw::bezier_point(controls, t);
            EXPECT_NEAR(got.x, want.x, 1e-9) << n << " points, t " << t;
            EXPECT_NEAR(got.y, want.y, 1e-9) << n << " points, t " << t;
        }
    }
}

// At a degree where the textbook construction would take hours for a path,
// the weights far from t vanish: the point is the weighted mean of the
// control points near n t, here on a line, so it lies at x = 1000 t.
TEST(Bezier, HighDegreeStaysFiniteAndInPlace) {
    std::vector<Vec2> line;
    // Evenly spaced points on a line make the expected x exact: 100001 of them run from 0 to 1000,
    // so the curve at t lies at 1000 t.
    for (int i = 0; i <= 100000; ++i) line.push_back({i / 100.0, 5});
    for (double t : {0.001, 0.3, 0.5, 0.999}) {
        const Vec2 p = zembra_draw::bezier_point(line, t);
        EXPECT_NEAR(p.x, 1000 * t, 1e-6) << t;
        // With every control point at y = 5, the result is 5 times the sum of the weights, so this
        // checks that they add up to one.
        EXPECT_NEAR(p.y, 5, 1e-9) << t;
    }
}

// A point written twice is a corner: the two pieces either side are separate
// curves (here straight lines), not one cubic that would round the corner.
TEST(Bezier, SplitsWhereAControlPointRepeats) {
    const std::vector<Vec2> controls{{0, 0}, {100, 0}, {100, 0}, {100, 100}};
    const std::vector<Vec2> path = zembra_draw::bezier_path(controls);
    EXPECT_NE(std::find(path.begin(), path.end(), Vec2{100, 0}), path.end());
    // One cubic over all four points would pass through (87.5, 12.5) at t = 0.5, which lies on
    // neither straight piece and would fail here.
    for (const Vec2& p : path) EXPECT_TRUE(p.y == 0 || p.x == 100) << p.x << "," << p.y;
    EXPECT_EQ(path.back(), (Vec2{100, 100}));
}

TEST(CatmullRom, PassesThroughEveryControlPointInOrder) {
    const std::vector<Vec2> controls{{0, 0}, {80, 40}, {60, 160}, {200, 120}, {240, 300}};
    const std::vector<Vec2> path = zembra_draw::catmull_path(controls);
    auto at = path.begin();
    for (const Vec2& c : controls) {
        // The search resumes from the previous match and not from the beginning, so a control
        // point that turns up too early in the path is not found. This is what checks the order.
        at = std::find(at, path.end(), c);
        ASSERT_NE(at, path.end()) << c.x << "," << c.y;
    }
    EXPECT_GT(path.size(), controls.size());  // curved between them
    EXPECT_EQ(zembra_draw::catmull_path(std::vector<Vec2>{{0, 0}, {10, 5}}), (std::vector<Vec2>{{0, 0}, {10, 5}}));
}

TEST(CurvePath, AnUnknownTypeIsDrawnAsLines) {
    const std::vector<Vec2> controls{{0, 0}, {50, -20}, {100, 0}};
    EXPECT_EQ(zembra_draw::curve_path('X', controls), controls);
    EXPECT_EQ(zembra_draw::curve_path('L', controls), controls);
}

// Far-apart control points of every curve type: a path of any size stays
// within its bound of points, keeps its two ends, and does not blow up.
TEST(CurvePath, EveryTypeStaysWithinItsPointsWhateverTheInput) {
    std::vector<Vec2> far, repeated;
    for (int i = 0; i < 20000; ++i) {
        // Neighbouring points lie about 200000 apart in x, so samples taken purely by length would
        // run into huge numbers.
        far.push_back({(i % 2 ? 1 : -1) * 100000.0 + i, (i % 3 ? 1 : -1) * 100000.0});
        // Every point being doubled, a Bezier path is cut into thousands of pieces, more than the
        // largest bound below; giving each piece its own minimum of points would overrun it.
        repeated.push_back({static_cast<double>(i / 2 % 500), static_cast<double>(i / 2 % 300)});  // each point twice
    }
    for (const auto* controls : {&far, &repeated}) {
        for (char type : {'B', 'C', 'L', 'P'}) {
            for (size_t max_points : {0u, 2u, 50u, 2000u}) {
                SCOPED_TRACE(std::string(1, type) + " at most " + std::to_string(max_points));
                const std::vector<Vec2> path = zembra_draw::curve_path(type, *controls, max_points);
                // Bounds of 0 and 2 both mean two points, because the ends are kept whatever the
                // bound.
                EXPECT_LE(path.size(), std::max<size_t>(max_points, 2));
                ASSERT_GE(path.size(), 2u);
                EXPECT_EQ(path.front(), controls->front());
                EXPECT_EQ(path.back(), controls->back());
                // ASSERT stops at the first bad point, so one failure does not print thousands of
                // lines.
                for (const Vec2& p : path) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        }
    }
}

// A short curve keeps the samples its length asks for: the bound shares
// points out, it does not coarsen what needs none.
TEST(CurvePath, ASmallBoundDoesNotCoarsenAShortCurve) {
    const std::vector<Vec2> arc{{0, 0}, {50, -20}, {100, 0}};
    EXPECT_EQ(zembra_draw::curve_path('P', arc, 2000), zembra_draw::curve_path('P', arc, 100));
    EXPECT_EQ(zembra_draw::curve_path('B', arc, 2000), zembra_draw::curve_path('B', arc, 100));
}

TEST(ThinPath, KeepsTheEndsAndEvenlySpacedPoints) {
    std::vector<Vec2> path;
    for (int i = 0; i <= 100; ++i) path.push_back({static_cast<double>(i), 0});
    // 101 points have 100 gaps and 11 points have 10, so every tenth point stays: 0, 10, 20 and so
    // on to 100. The exact comparison below holds because points are picked, not interpolated.
    zembra_draw::thin_path(&path, 11);
    ASSERT_EQ(path.size(), 11u);
    for (size_t k = 0; k < path.size(); ++k) EXPECT_EQ(path[k].x, 10.0 * static_cast<double>(k));
    std::vector<Vec2> two{{1, 1}, {2, 2}, {3, 3}};
    zembra_draw::thin_path(&two, 0);  // never fewer than the two ends
    EXPECT_EQ(two, (std::vector<Vec2>{{1, 1}, {3, 3}}));
}

TEST(ClipPath, KeepsWhatIsInsideAndCutsAtTheEdges) {
    const zembra_draw::Rect box{0, 0, 100, 100};
    using Parts = std::vector<std::vector<Vec2>>;
    struct Case {
        const char* why;
        std::vector<Vec2> path;
        Parts parts;
    };
    const double nan = std::nan("");
    // In the "in, out, in" case the segment from (200, 50) to (0, 70) reaches x = 100 halfway
    // along, so the second part starts at y = 60. The point that is not finite takes both segments
    // touching it with it, and the pieces on either side stay separate parts.
    const Case cases[] = {
        {"inside: unchanged", {{10, 10}, {50, 90}, {90, 10}}, {{{10, 10}, {50, 90}, {90, 10}}}},
        {"outside: nothing", {{-50, -50}, {-10, 200}, {300, 300}}, {}},
        {"out, in, out: one part cut at both edges", {{-50, 50}, {50, 50}, {150, 50}}, {{{0, 50}, {50, 50}, {100, 50}}}},
        {"in, out, in: two parts", {{50, 50}, {200, 50}, {0, 70}}, {{{50, 50}, {100, 50}}, {{100, 60}, {0, 70}}}},
        {"a segment crossing the box without a point in it", {{-10, 50}, {110, 50}}, {{{0, 50}, {100, 50}}}},
        {"a point that is not finite breaks the path", {{10, 10}, {20, 20}, {nan, 5}, {30, 30}, {40, 40}},
         {{{10, 10}, {20, 20}}, {{30, 30}, {40, 40}}}},
        {"one point inside", {{5, 5}}, {{{5, 5}}}},
        {"one point outside", {{-5, 5}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(zembra_draw::clip_path(c.path, box), c.parts) << c.why;
}

zembra::HitObject object_at(float x, float y) {
    zembra::HitObject o{};
    o.X = x;
    o.Y = y;
    o.SliderIndex = 0;
    return o;
}

// first counts from the point after the slider's head, since the point list does not contain the
// head.
zembra::PathSegment segment(char type, uint32_t first, uint32_t count) {
    zembra::PathSegment s{};
    s.Type = type;
    s.FirstPoint = first;
    s.PointCount = count;
    return s;
}

// The tail 'B|10:20|L|30:40|50:60' of a version-128 line: the letter L comes
// before the point that ends the B run and starts the L run.
TEST(SliderRuns, TypedSegmentsShareTheirBoundaryAndTheFirstStartsAtTheHead) {
    const zembra::HitObject head = object_at(0, 0);
    zembra::Slider slider{};
    slider.CurveType = 'B';
    const std::vector<zembra::PathPoint> points{{10, 20}, {30, 40}, {50, 60}};
    // The B segment covers points 0 and 1, the L segment points 1 and 2; index 1, (30, 40),
    // belongs to both. The head is put before the first run alone, which is why that run has three
    // controls and the second has two.
    const std::vector<zembra::PathSegment> segments{segment('B', 0, 2), segment('L', 1, 2)};
    const auto runs = zembra_draw::slider_runs(head, slider, points, segments);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].type, 'B');
    EXPECT_EQ(runs[0].controls, (std::vector<Vec2>{{0, 0}, {10, 20}, {30, 40}}));
    EXPECT_EQ(runs[1].type, 'L');
    EXPECT_EQ(runs[1].controls, (std::vector<Vec2>{{30, 40}, {50, 60}}));
    const std::vector<Vec2> path = zembra_draw::slider_polyline(runs);
    EXPECT_EQ(path.front(), (Vec2{0, 0}));
    EXPECT_EQ(path.back(), (Vec2{50, 60}));
    EXPECT_EQ(std::count(path.begin(), path.end(), Vec2{30, 40}), 1);  // the joint once
}

TEST(SliderRuns, WithoutSegmentsOneRunOfTheSlidersTypeFromTheHead) {
    zembra::Slider slider{};
    slider.CurveType = 'P';
    const std::vector<zembra::PathPoint> points{{220, 300}, {280, 280}};
    const auto runs = zembra_draw::slider_runs(object_at(180, 260), slider, points, {});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].type, 'P');
    EXPECT_EQ(runs[0].controls, (std::vector<Vec2>{{180, 260}, {220, 300}, {280, 280}}));
}

TEST(SliderRuns, ASegmentReachingPastThePointsIsCut) {
    zembra::Slider slider{};
    const std::vector<zembra::PathPoint> points{{10, 20}, {30, 40}};
    // With two points present, the count of 9 is cut to 2, and the head makes three controls. The
    // second segment starts past the end, yet keeps an empty run, so runs still match segments one
    // to one.
    const std::vector<zembra::PathSegment> segments{segment('B', 0, 9), segment('C', 7, 3)};
    const auto runs = zembra_draw::slider_runs(object_at(0, 0), slider, points, segments);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].controls.size(), 3u);
    EXPECT_TRUE(runs[1].controls.empty());
}

// One slider whose segments each hold a few points: the bound holds for the
// whole path, whatever the number of runs.
TEST(SliderRuns, ThePolylineOfManyRunsStaysWithinItsBound) {
    std::vector<zembra_draw::CurveRun> runs;
    // Each run is an arch one unit wide that starts where the last one ended. Even one point per
    // run would make 5000, so the bound of 300 can be met only across the joined path.
    for (int r = 0; r < 5000; ++r) {
        runs.push_back({"BCLP"[r % 4], {{r * 1.0, 0}, {r + 0.5, r % 2 ? 40.0 : -40.0}, {r + 1.0, 0}}});
    }
    const std::vector<Vec2> path = zembra_draw::slider_polyline(runs, 300);
    EXPECT_LE(path.size(), 300u);
    EXPECT_EQ(path.front(), (Vec2{0, 0}));
    EXPECT_EQ(path.back(), (Vec2{5000, 0}));
}

TEST(ComboMarks, NumbersRestartAndColoursAdvanceBySkipPlusOne) {
    struct Step {
        uint8_t new_combo, skip;
        uint32_t number, colour;  // expected, with 3 colours
    };
    // Each row carries on from the one above. A new combo sets the number to 1 and moves the
    // colour on by skip + 1, modulo 3; otherwise the number goes up and the colour stays. The
    // first object is the exception: its colour is its skip itself, 2.
    const Step steps[] = {
        {0, 2, 1, 2},  // the first object starts a combo even without the flag; its skip counts
        {0, 0, 2, 2},
        {1, 0, 1, 0},  // 2 + 1 wraps to 0
        {1, 1, 1, 2},  // 0 + 1 + 1
        {0, 5, 2, 2},  // a skip without a new combo does nothing
        {1, 0, 1, 0},
        {0, 0, 2, 0},
        {0, 0, 3, 0},
    };
    std::vector<zembra::HitObject> objects;
    for (const Step& s : steps) {
        zembra::HitObject o{};
        o.NewCombo = s.new_combo;
        o.ComboSkip = s.skip;
        objects.push_back(o);
    }
    const auto marks = zembra_draw::combo_marks(objects, 3);
    ASSERT_EQ(marks.size(), objects.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].number, steps[i].number) << "object " << i;
        EXPECT_EQ(marks[i].colour, steps[i].colour) << "object " << i;
    }
}

TEST(TimeAxis, StepsFallOnClockUnits) {
    struct Case {
        double range_ms;
        int ticks;
        double step_ms;
    };
    // The range divided by the tick count is rounded up to the next unit, and a value already on a
    // unit stays. 26 hours over 10 is 2.6 hours, so 3; 4e10 ms over 10 is about 46.3 days, so 50;
    // 1000 over 10 is exactly 100.
    const Case cases[] = {
        {1000, 10, 100},                // below a second: 1, 2, 5 times a power of ten
        {3, 10, 0.5},                   // ... of any size
        {36500, 12, 5000},              // 3 s wanted: 5 s
        {10 * 60000, 12, 60000},        // 50 s wanted: a minute
        {40 * 60000, 10, 5 * 60000},    // 4 min wanted: 5 min
        {10 * 3600000.0, 10, 3600000},  // an hour
        {26 * 3600000.0, 10, 3 * 3600000.0},
        {1.27e9, 12, 2 * 86400000.0},   // days beyond 12 hours
        {4e10, 10, 50 * 86400000.0},
    };
    for (const Case& c : cases) EXPECT_EQ(zembra_draw::time_step(c.range_ms, c.ticks), c.step_ms) << c.range_ms;
}

TEST(TimeAxis, TimesReadAsAClock) {
    struct Case {
        double ms;
        int decimals;
        bool hours;
        const char* text;
    };
    // Rounding has to come before the split into minutes and seconds, or 59999.6 would read 0:60.
    // 3723250 ms is 1 h, 2 min and 3.25 s. 1.2e9 ms is 20000 minutes, or 333 hours and 20 minutes,
    // and without the hours field the minutes simply run on past 59.
    const Case cases[] = {
        {0, 0, false, "0:00"},
        {12500, 2, false, "0:12.50"},
        {-5000, 0, false, "-0:05"},
        {-1, 2, false, "0:00.00"},        // rounds to zero: no sign
        {59999.6, 0, false, "1:00"},      // rounding carries into the minute
        {3723250, 2, true, "1:02:03.25"},
        {1.2e9, 0, true, "333:20:00"},
        {1.2e9, 0, false, "20000:00"},
        {0.25, 3, false, "0:00.000"},
        {std::nan(""), 0, false, "?"},
        {1e300, 0, true, "1.000e+297 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(zembra_draw::clock_text(c.ms, c.decimals, c.hours), c.text) << c.ms;
    EXPECT_EQ(zembra_draw::time_text(83000), "1:23.00");
    EXPECT_EQ(zembra_draw::time_text(3600000), "1:00:00.00");
    // The unit is the largest that gives a whole number: 300000 ms reads as 5 min, but 90000 ms is
    // a minute and a half and so stays in seconds.
    EXPECT_EQ(zembra_draw::duration_text(500), "0.5 s");
    EXPECT_EQ(zembra_draw::duration_text(15000), "15 s");
    EXPECT_EQ(zembra_draw::duration_text(300000), "5 min");
    EXPECT_EQ(zembra_draw::duration_text(6 * 3600000.0), "6 h");
    EXPECT_EQ(zembra_draw::duration_text(2 * 86400000.0), "2 d");
    EXPECT_EQ(zembra_draw::duration_text(90000), "90 s");
}

TEST(TimeAxis, TicksShowHoursOnlyWhenTheyReachAnHour) {
    // The range of 37 s over 10 ticks asks for 3.7 s and gets steps of 5 s, so the last tick
    // inside the range is at 35 s.
    const zembra_draw::TimeTicks short_map = zembra_draw::time_ticks(-500, 36500, 10);
    EXPECT_FALSE(short_map.hours);
    EXPECT_EQ(short_map.label(short_map.values_ms.back()), "0:35");
    // About 35 hours per tick is rounded up to two days, which puts the second tick at 48 hours.
    const zembra_draw::TimeTicks long_map = zembra_draw::time_ticks(0, 1.27e9, 10);
    EXPECT_TRUE(long_map.hours);
    EXPECT_EQ(long_map.label(long_map.values_ms[1]), "48:00:00");
    EXPECT_LE(long_map.values_ms.size(), 21u);
    const zembra_draw::TimeTicks tiny = zembra_draw::time_ticks(1000, 1001, 4);  // steps of 0.5 ms
    // The label takes as many decimals as the step needs: 1000.5 ms is 1.0005 s, and with fewer
    // decimals neighbouring ticks would read the same.
    EXPECT_EQ(tiny.label(tiny.values_ms[1]), "0:01.0005");
}

TEST(XmlText, EscapesMarkupAndRepairsBytes) {
    const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* why;
        std::string in, out;
    };
    // Malformed input gives one U+FFFD per byte, so a three-byte surrogate turns into three.
    // Well-formed characters that XML forbids, such as U+FFFE, give one for the whole character.
    // In the literals, a hex escape swallows every hex digit after it, so the character following
    // one must not be a digit or a letter from a to f.
    const Case cases[] = {
        {"markup characters", "a&b<c>\"d'e", "a&amp;b&lt;c&gt;&quot;d&apos;e"},
        {"a stray continuation byte", "x\xFFy", "x" + kBad + "y"},
        {"a lead byte without its continuation", "\xC3(", kBad + "("},
        {"a sequence cut by the end", "a\xE2\x82", "a" + kBad + kBad},
        {"an overlong form", "\xC0\xAF", kBad + kBad},
        {"a surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
        {"a control character", std::string("x\x01y"), "x" + kBad + "y"},
        {"U+FFFE, not an XML character", "\xEF\xBF\xBE", kBad},
        {"tab and line ends become spaces", "a\tb\r\nc", "a b  c"},
        {"valid text of every length stays", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(zembra_tools::xml_text(c.in), c.out) << c.why;
}

TEST(CutText, CutsWholeCharactersAndMarksTheCut) {
    // The limit counts characters and includes the ellipsis: three letters and the mark make four.
    // A text exactly at the limit is left alone.
    EXPECT_EQ(zembra_tools::cut_text("abcdef", 4), "abc\xE2\x80\xA6");
    EXPECT_EQ(zembra_tools::cut_text("abcd", 4), "abcd");
    // Each character here takes two bytes, so counting bytes would cut the second one in half.
    EXPECT_EQ(zembra_tools::cut_text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
    // With a limit of zero there is no room even for the mark.
    EXPECT_EQ(zembra_tools::cut_text("abc", 0), "");
}

}  // namespace
