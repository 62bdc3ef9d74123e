// The curves of slider paths, as polylines in playfield units. Pure
// geometry: nothing here knows the engine's records or the SVG output.
//
// Every function takes the control points in path order and returns points
// in path order, starting at the first control point; a path with one
// control point is that point, and an empty one is empty.
//
// Work and output are bounded whatever the input: a curve function returns
// at most `max_points` points (taken as at least 2). A curve made of pieces
// (Bezier pieces, Catmull-Rom spans, straight segments) shares that many
// samples out over its pieces in proportion to their control points, and a
// piece takes no more samples than its length needs; a path with more
// points than that keeps evenly spaced ones, its two ends always among
// them. The time is linear in the control points: a Bezier point costs at
// most one pass over its piece's control points.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zembra_draw {

struct Vec2 {
    double x, y;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Points of one curve when the caller sets no tighter bound: smooth at the
// sizes drawn for any slider an editor makes.
inline constexpr size_t kMaxCurvePoints = 2000;

// 'L': straight segments from each control point to the next.
std::vector<Vec2> linear_path(std::span<const Vec2> controls, size_t max_points = kMaxCurvePoints);

// The circle through three points, or nothing when they are (nearly)
// collinear or two of them coincide.
struct Circle {
    Vec2 centre;
    double radius;
};
std::optional<Circle> circle_through(Vec2 a, Vec2 b, Vec2 c);

// 'P': the arc of the circle through exactly three points that starts at the
// first, passes the second and ends at the third; any other input (collinear
// points, two or four points) is drawn as a linear path.
std::vector<Vec2> perfect_circle_path(std::span<const Vec2> controls, size_t max_points = kMaxCurvePoints);

// The point at t in [0, 1] of the Bezier curve of these control points: its
// Bernstein weights, computed from the largest outward and normalised, so
// the cost is one pass over the points (far less at high degree, where the
// weights far from t vanish) and the result a convex combination of them.
Vec2 bezier_point(std::span<const Vec2> controls, double t);

// 'B': Bezier curves of any degree. A control point written twice in a row
// ends one curve and starts the next there, as editors place a sharp corner.
std::vector<Vec2> bezier_path(std::span<const Vec2> controls, size_t max_points = kMaxCurvePoints);

// 'C': a uniform Catmull-Rom spline through every control point, the ends
// extended by mirroring their neighbours.
std::vector<Vec2> catmull_path(std::span<const Vec2> controls, size_t max_points = kMaxCurvePoints);

// The path of one curve type ('B', 'C', 'L', 'P'; anything else: linear).
std::vector<Vec2> curve_path(char type, std::span<const Vec2> controls, size_t max_points = kMaxCurvePoints);

// Keeps at most `max_points` (at least 2) of `path`: evenly spaced ones,
// the first and the last always among them.
void thin_path(std::vector<Vec2>* path, size_t max_points);

// The parts of `path` inside `box` (edges included): each segment cut to
// the box, a new part wherever the path comes back in, no point added
// inside. Segments with a coordinate that is not finite are left out. A
// path far outside costs a renderer nothing once cut, where stroking and
// dashing it whole could take unbounded time and memory.
struct Rect {
    double x0, y0, x1, y1;
};
std::vector<std::vector<Vec2>> clip_path(std::span<const Vec2> path, const Rect& box);

}  // namespace zembra_draw
