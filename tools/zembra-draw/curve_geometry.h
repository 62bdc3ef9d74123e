// The curves of slider paths, as polylines in playfield units. Pure
// geometry: nothing here knows the engine's records or the SVG output.
//
// Every function takes the control points in path order and returns points
// in path order, starting at the first control point; a path with one
// control point is that point, and an empty one is empty.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace zembra_draw {

struct Vec2 {
    double x, y;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// 'L': straight segments from each control point to the next.
std::vector<Vec2> linear_path(std::span<const Vec2> controls);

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
std::vector<Vec2> perfect_circle_path(std::span<const Vec2> controls);

// The point at t in [0, 1] of the Bezier curve of these control points
// (de Casteljau's construction, stable at any degree).
Vec2 bezier_point(std::span<const Vec2> controls, double t);

// 'B': Bezier curves of any degree. A control point written twice in a row
// ends one curve and starts the next there, as editors place a sharp corner.
std::vector<Vec2> bezier_path(std::span<const Vec2> controls);

// 'C': a uniform Catmull-Rom spline through every control point, the ends
// extended by mirroring their neighbours.
std::vector<Vec2> catmull_path(std::span<const Vec2> controls);

// The path of one curve type ('B', 'C', 'L', 'P'; anything else: linear).
std::vector<Vec2> curve_path(char type, std::span<const Vec2> controls);

}  // namespace zembra_draw
