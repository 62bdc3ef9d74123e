#include "curve_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zembra_draw {

namespace {

// Samples per curve piece: about one every 4 playfield units of its control
// polygon (a curve is never longer than it), 8 to 256, so that a drawn curve
// looks smooth at several pixels per unit without growing the file needlessly.
constexpr double kUnitsPerSample = 4.0;
constexpr size_t kMinPieceSamples = 8;
constexpr size_t kMaxPieceSamples = 256;

size_t wanted_samples(double length) {
    // Not finite, or longer than the most samples cover.
    if (!(length < static_cast<double>(kMaxPieceSamples) * kUnitsPerSample)) return kMaxPieceSamples;
    return std::max(kMinPieceSamples, static_cast<size_t>(std::ceil(length / kUnitsPerSample)));
}

// The segments one curve may spend, shared over its pieces: a piece that
// spans `piece_intervals` of the curve's control intervals gets that share,
// at least one (its two ends joined) and never more than it wants.
struct SampleShare {
    size_t segments;   // the curve's points less one
    size_t intervals;  // of the whole curve, at least 1

    size_t samples(double length, size_t piece_intervals) const {
        const double share = static_cast<double>(segments) * static_cast<double>(piece_intervals) /
                             static_cast<double>(intervals);
        const size_t cap = share >= static_cast<double>(kMaxPieceSamples) ? kMaxPieceSamples : static_cast<size_t>(share);
        return std::max<size_t>(1, std::min(wanted_samples(length), cap));
    }
};

SampleShare share_of(std::span<const Vec2> controls, size_t max_points) {
    return {std::max<size_t>(max_points, 2) - 1, std::max<size_t>(controls.size(), 2) - 1};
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

std::vector<Vec2> sampled_bezier(std::span<const Vec2> piece, const SampleShare& share) {
    if (piece.size() <= 2) return {piece.begin(), piece.end()};
    const size_t n = share.samples(polygon_length(piece), piece.size() - 1);
    std::vector<Vec2> out;
    out.reserve(n + 1);
    out.push_back(piece.front());  // exact ends, whatever the rounding
    for (size_t i = 1; i < n; ++i) out.push_back(bezier_point(piece, static_cast<double>(i) / static_cast<double>(n)));
    out.push_back(piece.back());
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

void thin_path(std::vector<Vec2>* path, size_t max_points) {
    max_points = std::max<size_t>(max_points, 2);
    const size_t n = path->size();
    if (n <= max_points) return;
    // Point k of the kept ones is point round(k * (n - 1) / (max_points - 1)):
    // rising, so the copy can go in place.
    const double step = static_cast<double>(n - 1) / static_cast<double>(max_points - 1);
    for (size_t k = 1; k + 1 < max_points; ++k) {
        (*path)[k] = (*path)[static_cast<size_t>(std::lround(static_cast<double>(k) * step))];
    }
    (*path)[max_points - 1] = path->back();
    path->resize(max_points);
}

std::vector<Vec2> linear_path(std::span<const Vec2> controls, size_t max_points) {
    std::vector<Vec2> path(controls.begin(), controls.end());
    thin_path(&path, max_points);
    return path;
}

std::optional<Circle> circle_through(Vec2 a, Vec2 b, Vec2 c) {
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    // Twice the triangle's area against its sides: a relative test, so that
    // a flat triangle is refused at any scale.
    const double ab = std::hypot(bx, by), ac = std::hypot(cx, cy);
    if (!(ab > 0 && ac > 0 && distance(b, c) > 0 && std::fabs(d) > 1e-6 * ab * ac)) return std::nullopt;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const Vec2 centre{a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d};
    return Circle{centre, distance(centre, a)};
}

std::vector<Vec2> perfect_circle_path(std::span<const Vec2> controls, size_t max_points) {
    if (controls.size() != 3) return linear_path(controls, max_points);
    const std::optional<Circle> circle = circle_through(controls[0], controls[1], controls[2]);
    if (!circle) return linear_path(controls, max_points);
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
    const size_t n = share_of(controls, max_points).samples(std::fabs(sweep) * circle->radius, 2);
    std::vector<Vec2> out;
    out.reserve(n + 1);
    out.push_back(controls[0]);
    for (size_t i = 1; i < n; ++i) {
        const double a = start + sweep * static_cast<double>(i) / static_cast<double>(n);
        out.push_back({o.x + circle->radius * std::cos(a), o.y + circle->radius * std::sin(a)});
    }
    out.push_back(controls[2]);
    return out;
}

Vec2 bezier_point(std::span<const Vec2> controls, double t) {
    if (controls.empty()) return {0, 0};
    const size_t n = controls.size() - 1;
    if (!(t > 0)) return controls.front();
    if (t >= 1) return controls.back();
    // Weight i is C(n, i) t^i (1 - t)^(n - i). The largest is at
    // floor((n + 1) t), and from there they fall both ways, the ratio of
    // weight i + 1 to weight i being (n - i) / (i + 1) * t / (1 - t). Taken
    // relative to the largest, no weight overflows or underflows to a wrong
    // value, and the walk stops where the rest cannot change a double.
    constexpr double kNegligible = 1e-17;
    const double odds = t / (1 - t);
    const size_t top = std::min(n, static_cast<size_t>(static_cast<double>(n + 1) * t));
    double sum = 1, x = controls[top].x, y = controls[top].y;
    double w = 1;
    for (size_t i = top; i < n; ++i) {
        w *= static_cast<double>(n - i) / static_cast<double>(i + 1) * odds;
        if (w < kNegligible) break;
        sum += w;
        x += w * controls[i + 1].x;
        y += w * controls[i + 1].y;
    }
    w = 1;
    for (size_t i = top; i > 0; --i) {
        w *= static_cast<double>(i) / static_cast<double>(n - i + 1) / odds;
        if (w < kNegligible) break;
        sum += w;
        x += w * controls[i - 1].x;
        y += w * controls[i - 1].y;
    }
    return {x / sum, y / sum};
}

std::vector<Vec2> bezier_path(std::span<const Vec2> controls, size_t max_points) {
    const SampleShare share = share_of(controls, max_points);
    std::vector<Vec2> path;
    size_t start = 0;
    for (size_t i = 1; i <= controls.size(); ++i) {
        if (i == controls.size() || controls[i] == controls[i - 1]) {
            append_piece(&path, sampled_bezier(controls.subspan(start, i - start), share));
            start = i;
        }
    }
    thin_path(&path, max_points);
    return path;
}

std::vector<Vec2> catmull_path(std::span<const Vec2> controls, size_t max_points) {
    if (controls.size() <= 2) return linear_path(controls, max_points);
    const SampleShare share = share_of(controls, max_points);
    std::vector<Vec2> path{controls.front()};
    const size_t last = controls.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const Vec2 v2 = controls[i], v3 = controls[i + 1];
        const Vec2 v1 = i > 0 ? controls[i - 1] : Vec2{2 * v2.x - v3.x, 2 * v2.y - v3.y};
        const Vec2 v4 = i + 2 <= last ? controls[i + 2] : Vec2{2 * v3.x - v2.x, 2 * v3.y - v2.y};
        const size_t n = share.samples(distance(v2, v3) * 1.5, 1);
        for (size_t k = 1; k < n; ++k) path.push_back(catmull_point(v1, v2, v3, v4, static_cast<double>(k) / static_cast<double>(n)));
        path.push_back(v3);  // through every control point exactly
    }
    thin_path(&path, max_points);
    return path;
}

std::vector<std::vector<Vec2>> clip_path(std::span<const Vec2> path, const Rect& box) {
    auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    auto inside = [&](Vec2 p) { return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1; };
    std::vector<std::vector<Vec2>> parts;
    if (path.size() == 1) {
        if (finite(path[0]) && inside(path[0])) parts.push_back({path[0]});
        return parts;
    }
    std::vector<Vec2> part;
    auto close_part = [&] {
        if (!part.empty()) parts.push_back(std::move(part));
        part.clear();
    };
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec2 a = path[i - 1], b = path[i];
        if (!finite(a) || !finite(b)) {
            close_part();
            continue;
        }
        // Liang-Barsky: the segment a + t (b - a), t in [t0, t1], narrowed
        // by each of the box's four sides.
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t0 = 0, t1 = 1;
        bool outside = false;
        const double sides[4][2] = {{-dx, a.x - box.x0}, {dx, box.x1 - a.x}, {-dy, a.y - box.y0}, {dy, box.y1 - a.y}};
        for (const auto& [p, q] : sides) {
            if (p == 0) {
                outside = outside || q < 0;
            } else if (p < 0) {
                t0 = std::max(t0, q / p);
            } else {
                t1 = std::min(t1, q / p);
            }
        }
        if (outside || t0 > t1) {
            close_part();
            continue;
        }
        // A point where the segment crosses an edge, held to the box
        // against rounding.
        auto at = [&](double t) {
            return Vec2{std::clamp(a.x + t * dx, box.x0, box.x1), std::clamp(a.y + t * dy, box.y0, box.y1)};
        };
        if (t0 > 0 || part.empty()) {
            close_part();
            part.push_back(t0 > 0 || !inside(a) ? at(t0) : a);
        }
        // t1 rounds to 1 for an end just outside, seen from far away.
        part.push_back(t1 < 1 || !inside(b) ? at(t1) : b);
        if (t1 < 1) close_part();
    }
    close_part();
    return parts;
}

std::vector<Vec2> curve_path(char type, std::span<const Vec2> controls, size_t max_points) {
    switch (type) {
        case 'B': return bezier_path(controls, max_points);
        case 'C': return catmull_path(controls, max_points);
        case 'P': return perfect_circle_path(controls, max_points);
        default: return linear_path(controls, max_points);
    }
}

}  // namespace zembra_draw
