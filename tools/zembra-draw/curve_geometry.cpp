#include "curve_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zembra_draw {

namespace {

// Samples per curve: about one every 4 playfield units of the control
// polygon (a curve is never longer than it), 8 to 256, so that a drawn curve
// looks smooth at several pixels per unit without growing the file needlessly.
constexpr double kUnitsPerSample = 4.0;

size_t sample_count(double length) {
    const double n = std::ceil(length / kUnitsPerSample);
    return static_cast<size_t>(std::clamp(n, 8.0, 256.0));
}

double distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

double polygon_length(std::span<const Vec2> points) {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
    return length;
}

// Appends `piece`, leaving out its first point when it repeats the last one
// already there (consecutive pieces share their joint).
void append_piece(std::vector<Vec2>* path, const std::vector<Vec2>& piece) {
    size_t from = 0;
    if (!path->empty() && !piece.empty() && path->back() == piece.front()) from = 1;
    path->insert(path->end(), piece.begin() + static_cast<std::ptrdiff_t>(from), piece.end());
}

std::vector<Vec2> sampled_bezier(std::span<const Vec2> controls) {
    if (controls.size() <= 2) return {controls.begin(), controls.end()};
    const size_t n = sample_count(polygon_length(controls));
    std::vector<Vec2> out;
    out.reserve(n + 1);
    for (size_t i = 0; i <= n; ++i) out.push_back(bezier_point(controls, static_cast<double>(i) / static_cast<double>(n)));
    out.front() = controls.front();  // exact ends, whatever the rounding
    out.back() = controls.back();
    return out;
}

Vec2 catmull_point(Vec2 v1, Vec2 v2, Vec2 v3, Vec2 v4, double t) {
    const double t2 = t * t, t3 = t2 * t;
    auto axis = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {axis(v1.x, v2.x, v3.x, v4.x), axis(v1.y, v2.y, v3.y, v4.y)};
}

}  // namespace

std::vector<Vec2> linear_path(std::span<const Vec2> controls) { return {controls.begin(), controls.end()}; }

std::optional<Circle> circle_through(Vec2 a, Vec2 b, Vec2 c) {
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    // Twice the triangle's area against its sides: a relative test, so that
    // a flat triangle is refused at any scale.
    const double ab = std::hypot(bx, by), ac = std::hypot(cx, cy);
    if (ab == 0 || ac == 0 || distance(b, c) == 0 || std::fabs(d) <= 1e-6 * ab * ac) return std::nullopt;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const Vec2 centre{a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d};
    return Circle{centre, distance(centre, a)};
}

std::vector<Vec2> perfect_circle_path(std::span<const Vec2> controls) {
    if (controls.size() != 3) return linear_path(controls);
    const std::optional<Circle> circle = circle_through(controls[0], controls[1], controls[2]);
    if (!circle) return linear_path(controls);
    const Vec2 o = circle->centre;
    auto angle = [&](Vec2 p) { return std::atan2(p.y - o.y, p.x - o.x); };
    constexpr double kTurn = 2 * std::numbers::pi;
    auto forward = [&](double from, double to) {  // angle swept going the positive way
        const double d = std::fmod(to - from, kTurn);
        return d < 0 ? d + kTurn : d;
    };
    const double start = angle(controls[0]);
    double sweep = forward(start, angle(controls[2]));
    // The arc goes the way that passes the middle point.
    if (forward(start, angle(controls[1])) > sweep) sweep -= kTurn;
    const size_t n = sample_count(std::fabs(sweep) * circle->radius);
    std::vector<Vec2> out;
    out.reserve(n + 1);
    for (size_t i = 0; i <= n; ++i) {
        const double a = start + sweep * static_cast<double>(i) / static_cast<double>(n);
        out.push_back({o.x + circle->radius * std::cos(a), o.y + circle->radius * std::sin(a)});
    }
    out.front() = controls[0];
    out.back() = controls[2];
    return out;
}

Vec2 bezier_point(std::span<const Vec2> controls, double t) {
    if (controls.empty()) return {0, 0};
    std::vector<Vec2> work(controls.begin(), controls.end());
    for (size_t level = work.size() - 1; level > 0; --level) {
        for (size_t i = 0; i < level; ++i) {
            work[i] = {work[i].x + (work[i + 1].x - work[i].x) * t, work[i].y + (work[i + 1].y - work[i].y) * t};
        }
    }
    return work[0];
}

std::vector<Vec2> bezier_path(std::span<const Vec2> controls) {
    std::vector<Vec2> path;
    size_t start = 0;
    for (size_t i = 1; i <= controls.size(); ++i) {
        if (i == controls.size() || controls[i] == controls[i - 1]) {
            append_piece(&path, sampled_bezier(controls.subspan(start, i - start)));
            start = i;
        }
    }
    return path;
}

std::vector<Vec2> catmull_path(std::span<const Vec2> controls) {
    if (controls.size() <= 2) return linear_path(controls);
    std::vector<Vec2> path{controls.front()};
    const size_t last = controls.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const Vec2 v2 = controls[i], v3 = controls[i + 1];
        const Vec2 v1 = i > 0 ? controls[i - 1] : Vec2{2 * v2.x - v3.x, 2 * v2.y - v3.y};
        const Vec2 v4 = i + 2 <= last ? controls[i + 2] : Vec2{2 * v3.x - v2.x, 2 * v3.y - v2.y};
        const size_t n = sample_count(distance(v2, v3) * 1.5);
        for (size_t k = 1; k < n; ++k) path.push_back(catmull_point(v1, v2, v3, v4, static_cast<double>(k) / static_cast<double>(n)));
        path.push_back(v3);  // through every control point exactly
    }
    return path;
}

std::vector<Vec2> curve_path(char type, std::span<const Vec2> controls) {
    switch (type) {
        case 'B': return bezier_path(controls);
        case 'C': return catmull_path(controls);
        case 'P': return perfect_circle_path(controls);
        default: return linear_path(controls);
    }
}

}  // namespace zembra_draw
