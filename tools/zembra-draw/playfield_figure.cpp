// The playfield: the hit objects of the window where the file puts them.
#include <algorithm>
#include <cmath>

#include "map_figures.h"
#include "slider_runs.h"

namespace zembra_draw {

namespace {

using zembra_tools::svg_number;

// Playfield units to pixels inside the frame (which includes the margin).
// Positions far off the playfield are held at a bound the renderer's
// arithmetic takes; they are clipped away anyway.
struct PlayfieldScale {
    Box frame;
    double scale;
    static double held(double u) { return std::isfinite(u) ? std::clamp(u, -1e5, 1e5) : -1e5; }
    double x(double u) const { return frame.x + (held(u) + kPlayfieldMargin) * scale; }
    double y(double u) const { return frame.y + (held(u) + kPlayfieldMargin) * scale; }
};

// The radius of a circle in playfield units for the map's circle size.
// The picture draws circles and slider bodies at half that, so that the
// objects of several seconds stay apart enough to read.
double circle_radius(double circle_size) {
    const double cs = std::isfinite(circle_size) ? std::clamp(circle_size, 0.0, 10.0) : 5.0;
    return 54.4 - 4.48 * cs;
}

// `rgb` mixed with white: the body of a slider, lighter than its head.
uint32_t lighter(uint32_t rgb) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (rgb >> shift) & 0xFF;
        out |= ((c + 255 * 2) / 3) << shift;
    }
    return out;
}

void draw_axes(SvgDocument& svg, const PlayfieldScale& s) {
    const Box& f = s.frame;
    svg.rect(f, "fill=\"#EFEFEF\"");
    svg.rect({s.x(0), s.y(0), kPlayfieldWidth * s.scale, kPlayfieldHeight * s.scale}, "fill=\"#FFFFFF\"");
    for (double u = 0; u <= kPlayfieldWidth; u += 64) {
        svg.line(s.x(u), s.y(0), s.x(u), s.y(kPlayfieldHeight), kGridStyle);
        svg.line(s.x(u), f.y + f.height, s.x(u), f.y + f.height + 5, "stroke=\"#000000\"");
        svg.text(s.x(u), f.y + f.height + 18, svg_number(u), std::string(kAxisText) + " text-anchor=\"middle\"");
    }
    for (double u = 0; u <= kPlayfieldHeight; u += 64) {
        svg.line(s.x(0), s.y(u), s.x(kPlayfieldWidth), s.y(u), kGridStyle);
        svg.line(f.x - 5, s.y(u), f.x, s.y(u), "stroke=\"#000000\"");
        svg.text(f.x - 8, s.y(u) + 4, svg_number(u), std::string(kAxisText) + " text-anchor=\"end\"");
    }
    svg.rect({s.x(0), s.y(0), kPlayfieldWidth * s.scale, kPlayfieldHeight * s.scale},
             "fill=\"none\" stroke=\"#888888\" stroke-dasharray=\"4 3\"");
    svg.text(f.x + f.width / 2, f.y + f.height + 38, "x (playfield units)",
             std::string(kAxisTitle) + " text-anchor=\"middle\"");
    const std::string cx = svg_number(f.x - 46), cy = svg_number(f.y + f.height / 2);
    svg.text(f.x - 46, f.y + f.height / 2, "y (playfield units, downward)",
             std::string(kAxisTitle) + " text-anchor=\"middle\" transform=\"rotate(-90 " + cx + " " + cy + ")\"");
}

// The playfield with room around it for the widest slider body: a path is
// cut to it, so that nothing far off the frame reaches the renderer.
constexpr Rect kPathBounds{-kPlayfieldMargin - 100, -kPlayfieldMargin - 100, kPlayfieldWidth + kPlayfieldMargin + 100,
                           kPlayfieldHeight + kPlayfieldMargin + 100};

std::string polyline_d(const std::vector<std::vector<Vec2>>& parts, const PlayfieldScale& s) {
    std::string d;
    for (const std::vector<Vec2>& part : parts) {
        for (size_t i = 0; i < part.size(); ++i) {
            d += i == 0 ? "M" : "L";
            d += svg_number(s.x(part[i].x)) + " " + svg_number(s.y(part[i].y));
        }
    }
    return d;
}

void draw_numbered_circle(SvgDocument& svg, double cx, double cy, double r, uint32_t rgb, uint32_t number) {
    svg.circle(cx, cy, r, "fill=\"" + zembra_tools::rgb_hex(rgb) + "\" stroke=\"#000000\" stroke-width=\"1.5\"");
    svg.text(cx, cy + r * 0.33, std::to_string(number),
             "font-size=\"" + svg_number(r * 0.95) + "\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"" +
                 zembra_tools::ink_on(rgb) + "\"");
}

// A slider's body: its path as a wide band with an outline, the curve
// dashed along its middle, and its end.
void draw_slider_body(SvgDocument& svg, const PlayfieldScale& s, const std::vector<Vec2>& path, uint32_t rgb, double r) {
    if (path.size() < 2) return;
    const std::string d = polyline_d(clip_path(path, kPathBounds), s);
    if (d.empty()) return;
    const std::string join = "fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" ";
    svg.path(d, join + "stroke=\"#000000\" stroke-width=\"" + svg_number(1.4 * r + 3) + "\"");
    svg.path(d, join + "stroke=\"" + zembra_tools::rgb_hex(lighter(rgb)) + "\" stroke-width=\"" + svg_number(1.4 * r) + "\"");
    svg.path(d, join + "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"5 3\"");
    const Vec2 end = path.back();
    svg.circle(s.x(end.x), s.y(end.y), r * 0.35, "fill=\"#FFFFFF\" stroke=\"#000000\" stroke-width=\"1.5\"");
}

void draw_spinner(SvgDocument& svg, const PlayfieldScale& s, uint32_t rgb) {
    const double cx = s.x(kPlayfieldWidth / 2), cy = s.y(kPlayfieldHeight / 2), r = 150 * s.scale;
    svg.circle(cx, cy, r, "fill=\"none\" stroke=\"#000000\" stroke-width=\"9\"");
    svg.circle(cx, cy, r, "fill=\"none\" stroke=\"" + zembra_tools::rgb_hex(rgb) + "\" stroke-width=\"6\"");
    svg.circle(cx, cy, 6, "fill=\"#000000\"");
}

}  // namespace

void draw_playfield(SvgDocument& svg, const Box& frame, const MapScene& scene) {
    const PlayfieldScale s{frame, frame.width / (kPlayfieldWidth + 2 * kPlayfieldMargin)};
    draw_axes(svg, s);
    open_clipped(svg, "playfield-clip", frame);
    const double r = circle_radius(scene.map->map().CircleSize) * kDrawnSize * s.scale;
    const zembra::Result& map = *scene.map;
    const std::span<const zembra::HitObject> objects = map.hit_objects();
    auto colour = [&](size_t i) { return scene.palette[scene.marks[i].colour]; };

    // The first objects of the window, at most kMaxDrawnObjects of them.
    std::vector<size_t> drawn;
    for (size_t i = 0; i < objects.size() && drawn.size() < kMaxDrawnObjects; ++i) {
        if (scene.window.contains(objects[i].Time)) drawn.push_back(i);
    }
    // Slider paths, earliest first, from one budget of points; each slider
    // still to come keeps two (its head and its end joined).
    std::vector<std::vector<Vec2>> paths(drawn.size());
    size_t sliders_left = 0;
    for (size_t i : drawn) sliders_left += kind_of(objects[i]) == ObjectKind::Slider ? 1 : 0;
    size_t budget = kMaxPicturePathPoints;
    for (size_t k = 0; k < drawn.size(); ++k) {
        const zembra::HitObject& o = objects[drawn[k]];
        if (kind_of(o) != ObjectKind::Slider) continue;
        --sliders_left;
        const size_t allowed = std::clamp<size_t>(budget - std::min(budget, 2 * sliders_left), 2, kMaxCurvePoints);
        const zembra::Slider& slider = map.sliders()[static_cast<size_t>(o.SliderIndex)];
        paths[k] = slider_polyline(slider_runs(o, slider, map.points_of(slider), map.segments_of(slider)), allowed);
        budget -= std::min(budget, paths[k].size());
    }

    // Spinner rings first: they span the playfield and would hide the rest.
    // Then the slider bodies, then the circles: no body hides a number, and
    // among each, later objects lie under earlier ones, as they come up in play.
    for (size_t i : drawn) {
        if (kind_of(objects[i]) == ObjectKind::Spinner) draw_spinner(svg, s, colour(i));
    }
    for (size_t k = drawn.size(); k-- > 0;) draw_slider_body(svg, s, paths[k], colour(drawn[k]), r);
    for (size_t k = drawn.size(); k-- > 0;) {
        const size_t i = drawn[k];
        if (kind_of(objects[i]) == ObjectKind::Spinner) continue;
        draw_numbered_circle(svg, s.x(objects[i].X), s.y(objects[i].Y), r, colour(i), scene.marks[i].number);
    }
    note_window(svg, frame, scene, kReadableObjects, kMaxDrawnObjects);
    close_clipped(svg, frame);
}

}  // namespace zembra_draw
