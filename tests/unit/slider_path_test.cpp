// Slider tails: accepted forms with their records, every failure point with
// the running counts restored, typed runs by format version, the capacity
// rules of Sliders, PathPoints and PathSegments, and the edge sets check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "hit_object_harness.h"
#include "hitobjects/slider_path.h"

namespace zembra_test {
namespace {

// Running counts on entry: the tail is read after earlier sliders.
constexpr zembra::ElementCounts kEntry{5, 1, 1, 3};

// One expected path segment. A segment is a run of points under one curve letter, and a tail of
// "B|10:20|L|30:40|50:60" gives two of them: B with first 0 and count 2, L with first 1 and count
// 2. The second point belongs to both, so counts can add up to more than the number of points.
struct Seg {
    char type;
    uint32_t degree;  // checked only when has_degree
    uint8_t has_degree;
    // first counts from the slider's own first point, not from the start of the shared point
    // array. With three points already present on entry, a slider's opening segment still expects
    // first 0.
    uint32_t first, count;
};

// Expected text field. null separates a field that the line does not have from one that is present
// but empty: "L|1:1,1,100" has no edge sounds at all, while "L|1:1,1,100," has empty ones.
struct ViewWant {
    bool null;
    std::string_view text;
};
constexpr ViewWant kNull{true, ""};
ViewWant text(std::string_view t) { return {false, t}; }

// An accepted tail with what it must leave behind. The points and segments are just those this
// slider adds; the test shifts them by kEntry to find their places in the arrays. The views give
// the expected contents of the three optional text fields after the length.
struct TailCase {
    std::string_view tail;
    int32_t version;
    std::vector<zembra::PathPoint> points;
    std::vector<Seg> segments;
    int32_t slides;
    double length;
    ViewWant edge_sounds, edge_sets, hit_sample;
    const char* why;
};

// Calls read_slider_path on the tail alone, ending at the guard page.
struct TailRun {
    HitObjectRun run;
    // Kept as a member because the accepted slider and its object hold views into this text, and
    // the tests look at those views after the constructor has returned.
    GuardedBuffer buf;
    zembra::HitObject object{};
    bool answer = false;

    // The tail is read during construction, so a test can go straight to answer, run.counts and
    // object. The same pointer is passed as the end of the line and the end of the input, which
    // leaves no readable bytes after the tail.
    TailRun(std::string_view tail, int32_t version, const Capacities& caps = {})
        : run(version, caps), buf(tail) {
        run.counts = kEntry;
        // SliderIndex and HitSample get known values before the call, so a rejected tail can be
        // shown to have left both alone. -1 cannot be mistaken for an index that was stored.
        object.SliderIndex = -1;
        object.HitSample = zembra::StrView{nullptr, 0};
        answer = zembra::read_slider_path(&run.fx.map, &run.counts, &object, buf.data(),
                                          buf.end(), buf.end());
    }
};

// Checks where a view points as well as what it says. A null expectation requires a null pointer
// and size 0 together.
void expect_view(zembra::StrView got, const ViewWant& want, const GuardedBuffer& buf, const std::string& why) {
    if (want.null) {
        EXPECT_EQ(got.data, nullptr) << why;
        EXPECT_EQ(got.size, 0u) << why;
        return;
    }
    // A fatal assertion in a helper leaves just this helper, so the calling test goes on with its
    // other checks. It also keeps a null pointer from reaching the comparisons below.
    ASSERT_NE(got.data, nullptr) << why << ": a present field is never the null view";
    // The view must lie inside the input text, so a copy held elsewhere would fail. The end itself
    // is allowed as a start because an empty field after a final comma begins exactly there with
    // size 0.
    EXPECT_TRUE(got.data >= buf.data() && got.data + got.size <= buf.end()) << why;
    EXPECT_EQ(view_text(got), want.text) << why;
}

TEST(SliderTail, AcceptedForms) {
    const ViewWant n = kNull;
    constexpr std::string_view kSounds = "0|1|2|3|4|5|6|7|8|9|0|1|2|3|4|5|6|7|8|9";
    // These strings are named locals because the table stores string views of them; a temporary
    // would be gone before the loop reads it. kSounds has 20 digits and 19 bars, 39 bytes in all,
    // so it is longer than one 32-byte block.
    const std::string long_sounds = "L|1:1,1,100," + std::string(kSounds);
    const std::string long_sounds_and_sets = long_sounds + ",0:0|1:0";
    // Segments are expected from version 128 on, and then just for a tail with a second curve
    // letter or a degree on the first. "C|1:1|P|2:2|3:3|L|4:4" has points 0 to 3: C takes 0 and 1,
    // P takes 1 to 3, L takes 3 alone. Every run but the last includes the first point of the run
    // after it. Version 127 truncates 1.9 to 1, while 128 keeps the fraction.
    const TailCase cases[] = {
        {"L,1", 14, {}, {}, 1, 0.0, n, n, n, "no control points"},
        {"B|10:20|30:40,2,100.5", 127, {{10, 20}, {30, 40}}, {}, 2, 100.5, n, n, n,
         "below 128: no segments"},
        {"B|10:20|L|30:40|50:60,2,100.5", 128, {{10, 20}, {30, 40}, {50, 60}},
         {{'B', 0, 0, 0, 2}, {'L', 0, 0, 1, 2}}, 2, 100.5, n, n, n,
         "two runs share their boundary point"},
        {"P|1:1|2:2|3:3,1", 128, {{1, 1}, {2, 2}, {3, 3}}, {}, 1, 0.0, n, n, n,
         "one letter without degree needs no segment"},
        {"B|1:1|B|2:2,1", 128, {{1, 1}, {2, 2}}, {{'B', 0, 0, 0, 2}, {'B', 0, 0, 1, 1}}, 1, 0.0, n,
         n, n, "a repeated letter still opens a run"},
        {"B5|1:1,1", 128, {{1, 1}}, {{'B', 5, 1, 0, 1}}, 1, 0.0, n, n, n,
         "a first degree makes a segment"},
        {"B5|1:1,1", 127, {{1, 1}}, {}, 1, 0.0, n, n, n, "degree read but not recorded below 128"},
        {"B5 |1:1,1", 128, {{1, 1}}, {{'B', 5, 1, 0, 1}}, 1, 0.0, n, n, n,
         "blanks after a degree belong to it"},
        {"B5,1", 128, {}, {{'B', 5, 1, 0, 0}}, 1, 0.0, n, n, n, "degree without points"},
        {"B|1:1|B3|2:2,1", 128, {{1, 1}, {2, 2}}, {{'B', 0, 0, 0, 2}, {'B', 3, 1, 1, 1}}, 1, 0.0, n,
         n, n, "degree on a later run"},
        {"C|1:1|P|2:2|3:3|L|4:4,1", 128, {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         {{'C', 0, 0, 0, 2}, {'P', 0, 0, 1, 3}, {'L', 0, 0, 3, 1}}, 1, 0.0, n, n, n,
         "three runs"},
        {"B2147483647|1:1,1", 128, {{1, 1}}, {{'B', 2147483647u, 1, 0, 1}}, 1, 0.0, n, n, n,
         "largest degree"},
        {"B| 12 : 34 |5:6,1", 14, {{12, 34}, {5, 6}}, {}, 1, 0.0, n, n, n,
         "blanks around the coordinates"},
        {"B|1.9:-1.9,1", 127, {{1, -1}}, {}, 1, 0.0, n, n, n, "truncated toward zero below 128"},
        {"B|1.9:-1.9,1", 128, {{1.9f, -1.9f}}, {}, 1, 0.0, n, n, n, "fractions kept from 128"},
        {"B|-0.5:-0,1", 14, {{0, 0}}, {}, 1, 0.0, n, n, n, "truncation gives +0"},
        {"B|131072:-131072,1", 14, {{131072, -131072}}, {}, 1, 0.0, n, n, n, "bound is inclusive"},
        {"L|1:1,9000", 14, {{1, 1}}, {}, 9000, 0.0, n, n, n, "most slides"},
        {"L|1:1,0", 14, {{1, 1}}, {}, 1, 0.0, n, n, n, "0 slides stored as 1"},
        {"L|1:1,-3", 14, {{1, 1}}, {}, 1, 0.0, n, n, n, "negative slides stored as 1"},
        {"L|1:1, 5 ,  7.5 ,x", 14, {{1, 1}}, {}, 5, 7.5, text("x"), n, n,
         "blanks around slides and length"},
        {"L|1:1,1,-50", 14, {{1, 1}}, {}, 1, 0.0, n, n, n, "negative length stored as 0"},
        {"L|1:1,1,1e2", 14, {{1, 1}}, {}, 1, 100.0, n, n, n, "exponent form of the length"},
        {"L|1:1,1,100,2|0,0:0|1:0,0:0:0:0:,extra", 14, {{1, 1}}, {}, 1, 100.0, text("2|0"),
         text("0:0|1:0"), text("0:0:0:0:"), "three text fields, the rest ignored"},
        {"L|1:1,1,100,", 14, {{1, 1}}, {}, 1, 100.0, text(""), n, n,
         "empty edge sounds, the others absent"},
        {"L|1:1,1,100,,,", 14, {{1, 1}}, {}, 1, 100.0, text(""), text(""), text(""),
         "three present empty fields"},
        // Text fields past the 32 bytes the AVX2 build splits at once.
        {long_sounds, 14, {{1, 1}}, {}, 1, 100.0, text(kSounds), n, n,
         "long edge sounds end the line"},
        {long_sounds_and_sets, 14, {{1, 1}}, {}, 1, 100.0, text(kSounds), text("0:0|1:0"), n,
         "long edge sounds, then edge sets end the line"},
        {"L|1:1,1,100,junk,,0:0:x", 14, {{1, 1}}, {}, 1, 100.0, text("junk"), text(""),
         text("0:0:x"), "edge sounds unchecked; short-form sample"},
        {"L|1:1,1,100,,0:0|1:0|x", 14, {{1, 1}}, {}, 1, 100.0, text(""), text("0:0|1:0|x"), n,
         "edge set entries past slides + 1 are not examined"},
        {"L|1:1,-3,100,,0:0|0:0|x", 14, {{1, 1}}, {}, 1, 100.0, text(""), text("0:0|0:0|x"), n,
         "negative slides examine two entries"},
        // LF and CR end the line before the reader sees them; the other
        // blanks of the number readers may stand around edge set integers.
        {"L|1:1,1,0,,\t1 : -2\x0b|\x0c" "3:4 ", 14, {{1, 1}}, {}, 1, 0.0, text(""),
         text("\t1 : -2\x0b|\x0c" "3:4 "), n, "ASCII blanks around edge set integers"},
    };
    for (const TailCase& c : cases) {
        const std::string why = std::string(c.why) + ": '" + std::string(c.tail) + "' v" +
                                std::to_string(c.version);
        TailRun t(c.tail, c.version);
        // Fatal, since after a refusal there is no finished slider record at the entry index for
        // the checks below to read.
        ASSERT_TRUE(t.answer) << why;
        const auto& counts = t.run.counts;
        EXPECT_EQ(counts.HitObjects, kEntry.HitObjects) << why;
        EXPECT_EQ(counts.Sliders, kEntry.Sliders + 1) << why;
        EXPECT_EQ(counts.PathPoints, kEntry.PathPoints + c.points.size()) << why;
        EXPECT_EQ(counts.PathSegments, kEntry.PathSegments + c.segments.size()) << why;
        // The new slider's index equals the slider count before the call: one slider exists on
        // entry, so this one gets index 1 and the count becomes 2.
        EXPECT_EQ(t.object.SliderIndex, static_cast<int32_t>(kEntry.Sliders)) << why;
        expect_view(t.object.HitSample, c.hit_sample, t.buf, why + " (hit sample)");

        const zembra::Slider& s = t.run.slider(kEntry.Sliders);
        // FirstPoint and FirstSegment are positions in the shared arrays, so they equal the entry
        // counts even when the slider adds no points or segments.
        EXPECT_EQ(s.FirstPoint, kEntry.PathPoints) << why;
        EXPECT_EQ(s.PointCount, c.points.size()) << why;
        EXPECT_EQ(s.FirstSegment, kEntry.PathSegments) << why;
        EXPECT_EQ(s.SegmentCount, c.segments.size()) << why;
        EXPECT_EQ(s.Slides, c.slides) << why;
        // The first letter of the tail is kept on the slider itself, also when later letters open
        // further segments.
        EXPECT_EQ(s.CurveType, c.tail[0]) << why;
        EXPECT_EQ(s.Length, c.length) << why;
        // Negative zero compares equal to 0.0, so the equality above would let it through. The
        // sign bit shows that a clamped length such as -50 became +0.
        EXPECT_FALSE(std::signbit(s.Length)) << why;
        expect_view(s.EdgeSounds, c.edge_sounds, t.buf, why + " (edge sounds)");
        expect_view(s.EdgeSets, c.edge_sets, t.buf, why + " (edge sets)");
        for (size_t i = 0; i < c.points.size(); ++i) {
            const zembra::PathPoint& p = t.run.point(kEntry.PathPoints + i);
            EXPECT_EQ(p.X, c.points[i].X) << why << " point " << i;
            EXPECT_EQ(p.Y, c.points[i].Y) << why << " point " << i;
            // The sign is checked just where zero is expected, so a coordinate of -1.9 may keep
            // its sign. For "-0.5:-0" both coordinates must come out as +0, which the equality
            // alone cannot tell from -0.
            EXPECT_FALSE(std::signbit(p.X) && c.points[i].X == 0) << why << ": +0 x";
            EXPECT_FALSE(std::signbit(p.Y) && c.points[i].Y == 0) << why << ": +0 y";
        }
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const zembra::PathSegment& g = t.run.segment(kEntry.PathSegments + i);
            const Seg& w = c.segments[i];
            EXPECT_EQ(g.Type, w.type) << why << " segment " << i;
            EXPECT_EQ(g.HasDegree, w.has_degree) << why << " segment " << i;
            // Without a degree the stored Degree value is left unchecked, and HasDegree alone
            // tells a reader of the record whether to use it.
            if (w.has_degree) {
                EXPECT_EQ(g.Degree, w.degree) << why << " segment " << i;
            }
            // Compared without adding kEntry.PathPoints, unlike the slider's own FirstPoint. To
            // reach a segment's points in the shared array, add the slider's FirstPoint to the
            // segment's.
            EXPECT_EQ(g.FirstPoint, w.first) << why << " segment " << i;
            EXPECT_EQ(g.PointCount, w.count) << why << " segment " << i;
        }
        EXPECT_TRUE(t.run.fx.canaries_intact()) << why;
    }
}

// A rejected tail must look as if it had never been read: same counts, same object, and older
// elements unchanged. This matters because the next slider takes its indices from those counts.
TEST(SliderTail, EveryFailurePointRestoresTheCounts) {
    struct Case {
        std::string_view tail;
        int32_t version;
        const char* why;
    };
    // The failures move along the tail from the curve letter to the last text field. Many rows
    // start with "B|1:1|L|2:2" at version 128, so that points and a segment are already under way
    // when a later field is refused. In "...,1,100,,0:0|x" one slide means two edge set entries
    // are examined, so the x is reached and the whole slider fails.
    const Case cases[] = {
        {"", 128, "no curve letter"},
        {"X|1:1,1", 128, "unknown curve letter"},
        {"b|1:1,1", 128, "letters are case-sensitive"},
        {"B0|1:1,1", 128, "degree 0"},
        {"B2147483648|1:1,1", 128, "degree beyond the int range"},
        {"B-2|1:1,1", 128, "a sign is not a degree and not a separator"},
        {"B 5|1:1,1", 128, "blank before a degree"},
        {"Bx|1:1,1", 128, "junk after the letter"},
        {"B|", 128, "'|' at the line end"},
        {"B|1:1", 128, "points up to the line end, no slide count"},
        {"B|1:1|2:2|3:3", 128, "three points written, then the line ends"},
        {"B|1:1;2:2,1", 128, "junk after a point"},
        {"B|:1,1", 128, "x missing"},
        {"B|1,1", 128, "colon missing"},
        {"B|1", 128, "x runs into the line end"},
        {"B|1:,1", 128, "y missing"},
        {"B|1:1:2,1", 128, "colon after y"},
        {"B|1:1|131073:0,1", 128, "x beyond the bound after a good point"},
        {"B|1:1|0:-131073,1", 128, "y beyond the bound"},
        {"B|10:20|L|30:40,2", 127, "segment letter below 128"},
        {"B|1:1|L,1", 128, "segment letter without a point"},
        {"B|1:1|L|", 128, "segment letter, '|' at the line end"},
        {"B|1:1|L|,1", 128, "segment letter, empty point"},
        {"B|1:1|L3|2:2,1", 128, "only 'B' takes a degree"},
        {"B|1:1|B0|2:2,1", 128, "later degree 0"},
        {"B|1:1|L|2:2,", 128, "empty slide count after a segment was written"},
        {"B|1:1|L|2:2,x", 128, "unreadable slide count"},
        {"B|1:1|L|2:2,9001", 128, "too many slides"},
        {"B|1:1|L|2:2,1x", 128, "junk after the slide count"},
        {"B|1:1|L|2:2,1,", 128, "empty length"},
        {"B|1:1|L|2:2,1,x", 128, "unreadable length"},
        {"B|1:1|L|2:2,1,131073", 128, "length beyond the bound"},
        {"B|1:1|L|2:2,1,nan", 128, "NaN length"},
        {"B|1:1|L|2:2,1,5x", 128, "junk after the length"},
        {"B|1:1|L|2:2,1,100,,,0", 128, "hit sample of one integer"},
        {"B|1:1|L|2:2,1,100,,,0:", 128, "hit sample of one integer and a colon"},
        {"B|1:1|L|2:2,1,100,,0:0|x", 128, "second edge set entry examined for one slide"},
        {"B|1:1|L|2:2,1,100,,0", 128, "edge set entry of one integer"},
        {"B|1:1|L|2:2,1,100,,0:", 128, "edge set entry ending in a colon"},
        {"B|1:1|L|2:2,1,100,,0:0:0:0x", 128, "junk after four edge set integers"},
        {"B|1:1|L|2:2,1,100,,2147483648:0", 128, "edge set integer beyond the range"},
        {"B|1:1|L|2:2,1,100,,1 2:0", 128, "two numbers in one edge set field"},
    };
    for (const Case& c : cases) {
        const std::string why = std::string(c.why) + ": '" + std::string(c.tail) + "'";
        TailRun t(c.tail, c.version);
        EXPECT_FALSE(t.answer) << why;
        EXPECT_EQ(t.run.counts.HitObjects, kEntry.HitObjects) << why;
        EXPECT_EQ(t.run.counts.Sliders, kEntry.Sliders) << why;
        // With "B|1:1|L|2:2,9001" two points have been read and the letter L has opened a run
        // before the slide count is refused. The counts must still return to one segment and three
        // points.
        EXPECT_EQ(t.run.counts.PathSegments, kEntry.PathSegments) << why;
        EXPECT_EQ(t.run.counts.PathPoints, kEntry.PathPoints) << why;
        EXPECT_EQ(t.object.SliderIndex, -1) << why;
        EXPECT_EQ(t.object.HitSample.data, nullptr) << why;
        // Nothing at or before the entry counts was touched.
        EXPECT_TRUE(sentinel_bytes(t.run.fx.path_points.storage.data(), kEntry.PathPoints * sizeof(zembra::PathPoint)))
            << why;
        EXPECT_TRUE(
            sentinel_bytes(t.run.fx.path_segments.storage.data(), kEntry.PathSegments * sizeof(zembra::PathSegment)))
            << why;
        // One slot more than for points and segments: the place of the new slider must be
        // unwritten too. Points and segments beyond the entry counts are not checked here, because
        // a tail that fails late may leave unused data there.
        EXPECT_TRUE(sentinel_bytes(t.run.fx.sliders.storage.data(), (kEntry.Sliders + 1) * sizeof(zembra::Slider)))
            << why;
        EXPECT_TRUE(t.run.fx.canaries_intact()) << why;
    }
}

// Runs slider lines through the section reader with small capacities.
struct CapacityRun {
    HitObjectRun run;
    explicit CapacityRun(const Capacities& caps) : run(128, caps) {}
    // The input buffer is a temporary of this statement, so the capacity tests look at counts and
    // numeric fields afterwards and not at the sliders' text views.
    void read(std::string_view body) { run.read(GuardedBuffer(body)); }
};

// Running out of segments must refuse a slider that needs one without closing the array to later
// lines. A plain "L|8:8" still gets in after "B5|6:6" has used the single slot, because one letter
// without a degree needs no segment.
TEST(SliderCapacity, FullPathSegmentsRejectsOnlySlidersThatNeedOne) {
    Capacities caps;
    caps.path_segments = 1;
    CapacityRun c(caps);
    c.read(
        "0,0,1,2,0,B|1:1|L|2:2|C|3:3,1\n"  // needs two segments: rejected
        "0,0,2,2,0,B|4:4|L|5:5,1\n"        // needs two: rejected after writing one
        "0,0,3,2,0,B5|6:6,1\n"             // one segment: fits
        "0,0,4,2,0,B5|7:7,1\n"             // now full: rejected
        "0,0,5,2,0,L|8:8,1\n");            // needs none: accepted
    const auto& counts = c.run.counts;
    EXPECT_EQ(counts.HitObjects, 2u);
    EXPECT_EQ(counts.Sliders, 2u);
    EXPECT_EQ(counts.PathSegments, 1u);
    EXPECT_EQ(counts.PathPoints, 2u);
    EXPECT_EQ(c.run.fx.map.RejectedLines, 3u);
    // The rejected sliders left their indices free: the accepted ones start at 0.
    EXPECT_EQ(c.run.slider(0).FirstPoint, 0u);
    // The earlier rejected lines had points with x 1 and 4. Finding 6 in slot 0 shows that their
    // places were given back and used by the first accepted slider.
    EXPECT_EQ(c.run.point(0).X, 6.0f);
    EXPECT_EQ(c.run.slider(1).FirstPoint, 1u);
    EXPECT_EQ(c.run.point(1).X, 8.0f);
    EXPECT_EQ(c.run.slider(1).SegmentCount, 0u);
    EXPECT_TRUE(c.run.fx.canaries_intact());
}

TEST(SliderCapacity, FullPathPointsRejectsLikeAFullSegmentArray) {
    Capacities caps;
    caps.path_points = 2;
    CapacityRun c(caps);
    c.read(
        "0,0,1,2,0,L|1:1|2:2|3:3,1\n"  // three points: rejected at the third
        "0,0,2,2,0,L|4:4,1\n"          // fits
        "0,0,3,2,0,L|5:5|6:6,1\n"      // second point does not fit
        "0,0,4,2,0,L,1\n");            // no point needed
    const auto& counts = c.run.counts;
    EXPECT_EQ(counts.HitObjects, 2u);
    EXPECT_EQ(counts.Sliders, 2u);
    EXPECT_EQ(counts.PathPoints, 1u);
    EXPECT_EQ(c.run.point(0).X, 4.0f);
    // A slider without control points is accepted with a point count of 0 and needs no free slot.
    EXPECT_EQ(c.run.slider(1).PointCount, 0u);
    EXPECT_EQ(c.run.fx.map.RejectedLines, 2u);
    EXPECT_TRUE(c.run.fx.canaries_intact());
}

// With one slider slot, the second slider is refused while the third line, which has no slider
// tail, is still accepted. That gives two hit objects but one slider.
TEST(SliderCapacity, FullSlidersRejectsBeforeAnyPoint) {
    Capacities caps;
    caps.sliders = 1;
    CapacityRun c(caps);
    c.read(
        "0,0,1,2,0,L|1:1,1\n"
        "0,0,2,2,0,B|2:2|L|3:3,1\n"
        "0,0,3,1,0\n");
    const auto& counts = c.run.counts;
    EXPECT_EQ(counts.HitObjects, 2u);
    EXPECT_EQ(counts.Sliders, 1u);
    EXPECT_EQ(counts.PathPoints, 1u);
    EXPECT_EQ(counts.PathSegments, 0u);
    EXPECT_EQ(c.run.fx.map.RejectedLines, 1u);
    // Slot 1 is where the refused slider's first point would have gone. Its fill bytes are still
    // there, so the capacity of Sliders was tested before the tail's points were stored. Resetting
    // the counts alone would not pass this check.
    EXPECT_TRUE(sentinel_bytes(&c.run.point(1), sizeof(zembra::PathPoint))) << "the rejected slider wrote no point";
    EXPECT_TRUE(sentinel_bytes(&c.run.segment(0), sizeof(zembra::PathSegment)));
    EXPECT_TRUE(c.run.fx.canaries_intact());
}

TEST(SliderTail, LineAtTheEndOfTheInput) {
    // Slider lines whose tails end exactly at the guard page.
    HitObjectRun ok(14);
    // There is no line break after the slide count, so the number has to end at the end of the
    // input without a look at the byte after it.
    ok.read(GuardedBuffer("0,0,1,2,0,B|1:1,5"));
    ASSERT_EQ(ok.counts.Sliders, 1u);
    EXPECT_EQ(ok.slider(0).Slides, 5);

    HitObjectRun cut(14);
    // The same position, but the input stops inside the point list. A slide count is required, so
    // the line is rejected and its point is taken back.
    cut.read(GuardedBuffer("0,0,1,2,0,B|1:2"));
    EXPECT_EQ(cut.counts.HitObjects, 0u);
    EXPECT_EQ(cut.counts.PathPoints, 0u);
    EXPECT_EQ(cut.fx.map.RejectedLines, 1u);
    // The line counts as a fast object line although it was rejected, so this counter is not a
    // count of accepted objects.
    EXPECT_EQ(cut.fx.map.FastObjectLines, 1u);
}

// Tests the edge set check without the rest of the tail. It examines slides + 1 entries and at
// least two, so x in third place passes for one slide and fails for two. An empty entry passes;
// any other examined entry needs two integers, and nothing after a fourth colon is read.
TEST(CheckEdgeSets, Table) {
    struct Case {
        std::string_view text;
        int32_t slides;
        bool ok;
        const char* why;
    };
    // The rows with three or more one-digit pairs put the bad byte in different places. '/' and
    // ':' are the ASCII neighbours of '0' and '9', so a digit test that is off by one at either
    // end shows up here.
    const Case cases[] = {
        {"", 1, true, "empty"},
        {"0:0|1:0", 1, true, "two entries"},
        {"0:0|", 1, true, "trailing empty entry"},
        {"|", 5, true, "two empty entries"},
        {"0:0|0:0|x", 1, true, "third entry not examined"},
        {"0:0|0:0|x", 2, false, "third entry examined for two slides"},
        {"0:0|x", 0, false, "zero slides still examine two entries"},
        {"0:0:0:0:anything", 1, true, "rest of an entry after four colons"},
        {"1:2:3:4:5", 1, true, "fifth integer not examined"},
        {"1:2:3", 1, true, "three integers"},
        {"12:-3", 1, true, "signed multi-digit integers"},
        {"+1:2", 1, true, "plus sign"},
        {"0", 1, false, "one integer"},
        {"0:", 1, false, "colon without a second integer"},
        {"0::0", 1, false, "empty integer"},
        {"a:0", 1, false, "not an integer"},
        {"-2147483648:0", 1, false, "below the range"},
        {"0:0 x", 1, false, "junk after blanks"},
        {"0:0|1:0|2:9", 2, true, "three one-digit pairs"},
        {"9:0|0:0|0:0|0:0", 1, true, "four pairs, two examined"},
        {"0:0|0:0|x:0", 1, true, "third pair not examined"},
        {"0:0|0:0|x:0", 2, false, "third pair examined"},
        {"0:0|0:0|0;0", 2, false, "semicolon in the last pair"},
        {"0:0|0:0|0:/", 2, false, "byte below '0' in the last pair"},
        {"0:0|0::|0:0", 2, false, "byte above '9' in a middle pair"},
        {"0:0|0:0|0:0|", 3, true, "pairs and a trailing empty entry"},
    };
    for (const Case& c : cases) {
        // The text ends where the buffer ends, so the check must stop at the given size even when
        // the last entry is incomplete.
        GuardedBuffer buf(c.text);
        EXPECT_EQ(zembra::check_edge_sets(zembra::StrView{buf.data(), buf.size()}, c.slides), c.ok)
            << c.why << ": '" << c.text << "'";
    }
}

}  // namespace
}  // namespace zembra_test

namespace zembra_test {
namespace {

// Indices reach the host in 32-bit fields (SliderIndex is signed): an array
// that claims more room than those can address is used only as far as they
// reach. Each slider below would need an index one past that reach, so it
// is refused before that element is written (only the elements at index 0
// have storage behind them).
TEST(SliderPath, IndicesNeverOutgrowTheirThirtyTwoBitFields) {
    struct Case {
        zembra::ElementCounts counts;
        std::string_view tail;
        int32_t version;
        const char* why;
    };
    // Each tail meets one limit alone. "L,1" needs neither a point nor a segment, "L|1:1,1" adds
    // one point, and "B3|1:1,1" at version 128 needs a segment because of its degree while its
    // point count starts at 0. In the first row the next index would be 2147483648, one more than
    // a signed 32-bit field can hold.
    const Case cases[] = {
        {{0, uint64_t{1} << 31, 0, 0}, "L,1", 14, "SliderIndex would pass INT32_MAX"},
        {{0, 0, 0, 0xFFFFFFFFu}, "L|1:1,1", 14, "a point index would pass UINT32_MAX"},
        {{0, 0, 0xFFFFFFFFu, 0}, "B3|1:1,1", 128, "a segment index would pass UINT32_MAX"},
    };
    for (const Case& c : cases) {
        GuardedBuffer buf(c.tail);
        zembra::Beatmap map{};
        zembra::Slider slider{};
        zembra::PathSegment segment{};
        zembra::PathPoint points[2]{};
        map.FormatVersion = c.version;
        // The claimed room of 2^40 elements is far above every count used here, so a refusal
        // cannot come from a full array. It has to come from the width of the index fields.
        map.Sliders = {&slider, uint64_t{1} << 40};
        map.PathSegments = {&segment, uint64_t{1} << 40};
        map.PathPoints = {points, uint64_t{1} << 40};
        zembra::ElementCounts counts = c.counts;
        zembra::HitObject object{};
        EXPECT_FALSE(zembra::read_slider_path(&map, &counts, &object, buf.data(), buf.end(),
                                              buf.end()))
            << c.why;
        // The refusal must leave the counts as they were, including in the segment row, whose tail
        // also has a point.
        EXPECT_EQ(counts.Sliders, c.counts.Sliders) << c.why;
        EXPECT_EQ(counts.PathPoints, c.counts.PathPoints) << c.why;
        EXPECT_EQ(counts.PathSegments, c.counts.PathSegments) << c.why;
    }
}

}  // namespace
}  // namespace zembra_test
