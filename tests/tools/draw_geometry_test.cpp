// The drawing code's own logic: curve geometry, which control points each
// typed run of a slider gets, combo numbers and colours, and text made safe
// for XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curve_geometry.h"
#include "map_facts.h"
#include "slider_runs.h"
#include "svg_document.h"

namespace {

using zembra_draw::Vec2;

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distance_to_path(Vec2 p, const std::vector<Vec2>& path) {
    double best = INFINITY;
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, segment_distance(p, path[i - 1], path[i]));
    return best;
}

TEST(PerfectCircleArc, StartsAtTheFirstPassesTheSecondEndsAtTheThird) {
    struct Case {
        const char* why;
        Vec2 a, b, c;
    };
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
        ASSERT_GT(path.size(), 3u);
        EXPECT_EQ(path.front(), c.a);
        EXPECT_EQ(path.back(), c.c);
        EXPECT_LT(distance_to_path(c.b, path), 0.5);
        const auto circle = zembra_draw::circle_through(c.a, c.b, c.c);
        ASSERT_TRUE(circle.has_value());
        for (const Vec2& p : path) {
            EXPECT_NEAR(std::hypot(p.x - circle->centre.x, p.y - circle->centre.y), circle->radius, 1e-6 * circle->radius + 1e-9);
        }
    }
}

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
    for (int n = 2; n <= 24; ++n) {
        controls.push_back({10.0 + 20 * n, n % 2 ? 300.0 : 20.0 + n});
        const std::vector<Vec2> path = zembra_draw::bezier_path(controls);
        EXPECT_EQ(path.front(), controls.front()) << n << " points";
        EXPECT_EQ(path.back(), controls.back()) << n << " points";
    }
}

TEST(Bezier, DeCasteljauGivesTheCurvesPoint) {
    const std::vector<Vec2> quadratic{{0, 0}, {50, 100}, {100, 0}};
    EXPECT_EQ(zembra_draw::bezier_point(quadratic, 0.5), (Vec2{50, 50}));
    const std::vector<Vec2> cubic{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const Vec2 p = zembra_draw::bezier_point(cubic, 0.25);
    EXPECT_DOUBLE_EQ(p.x, 100 * (3 * 0.25 * 0.25 * 0.75 + 0.25 * 0.25 * 0.25));
    EXPECT_DOUBLE_EQ(p.y, 100 * (3 * 0.25 * 0.75 * 0.75 + 3 * 0.25 * 0.25 * 0.75));
}

// A point written twice is a corner: the two pieces either side are separate
// curves (here straight lines), not one cubic that would round the corner.
TEST(Bezier, SplitsWhereAControlPointRepeats) {
    const std::vector<Vec2> controls{{0, 0}, {100, 0}, {100, 0}, {100, 100}};
    const std::vector<Vec2> path = zembra_draw::bezier_path(controls);
    EXPECT_NE(std::find(path.begin(), path.end(), Vec2{100, 0}), path.end());
    for (const Vec2& p : path) EXPECT_TRUE(p.y == 0 || p.x == 100) << p.x << "," << p.y;
    EXPECT_EQ(path.back(), (Vec2{100, 100}));
}

TEST(CatmullRom, PassesThroughEveryControlPointInOrder) {
    const std::vector<Vec2> controls{{0, 0}, {80, 40}, {60, 160}, {200, 120}, {240, 300}};
    const std::vector<Vec2> path = zembra_draw::catmull_path(controls);
    auto at = path.begin();
    for (const Vec2& c : controls) {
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

zembra::HitObject object_at(float x, float y) {
    zembra::HitObject o{};
    o.X = x;
    o.Y = y;
    o.SliderIndex = 0;
    return o;
}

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
    const std::vector<zembra::PathSegment> segments{segment('B', 0, 9), segment('C', 7, 3)};
    const auto runs = zembra_draw::slider_runs(object_at(0, 0), slider, points, segments);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].controls.size(), 3u);
    EXPECT_TRUE(runs[1].controls.empty());
}

TEST(ComboMarks, NumbersRestartAndColoursAdvanceBySkipPlusOne) {
    struct Step {
        uint8_t new_combo, skip;
        uint32_t number, colour;  // expected, with 3 colours
    };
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

TEST(XmlText, EscapesMarkupAndRepairsBytes) {
    const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* why;
        std::string in, out;
    };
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
    EXPECT_EQ(zembra_tools::cut_text("abcdef", 4), "abc\xE2\x80\xA6");
    EXPECT_EQ(zembra_tools::cut_text("abcd", 4), "abcd");
    EXPECT_EQ(zembra_tools::cut_text("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(zembra_tools::cut_text("abc", 0), "");
}

}  // namespace
