// A column-mode map (Mode 3): the columns side by side, time going up, so
// notes fall towards the bottom edge as they do in play. A note is a short
// bar in its column; a hold note a long bar from its start to its end.
#include <algorithm>
#include <cmath>

#include "map_figures.h"
#include "time_axis.h"

namespace zembra_draw {

namespace {

using zembra_tools::svg_number;

// The circle size of a column-mode map is its column count.
uint32_t column_count(double circle_size) {
    if (!std::isfinite(circle_size)) return 4;
    return static_cast<uint32_t>(std::clamp(std::lround(circle_size), 1L, 18L));
}

// A hit object's column: its x across the 512 units, cut into equal parts.
uint32_t column_of(float x, uint32_t columns) {
    const double c = std::floor(static_cast<double>(x) * columns / kPlayfieldWidth);
    return static_cast<uint32_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, static_cast<double>(columns - 1)));
}

struct ColumnScale {
    Box frame;
    TimeRange window;
    uint32_t columns;
    double column_width() const { return frame.width / columns; }
    double x(uint32_t column) const { return frame.x + column * column_width(); }
    double y(double ms) const {
        const double length = std::max(window.end - window.begin, 1.0);
        const double f = std::clamp((ms - window.begin) / length, -1.0, 2.0);
        return frame.y + frame.height * (1.0 - f);
    }
};

void draw_axes(SvgDocument& svg, const ColumnScale& s) {
    const Box& f = s.frame;
    svg.rect(f, "fill=\"#FFFFFF\"");
    for (uint32_t c = 0; c < s.columns; ++c) {
        if (c % 2 == 1) svg.rect({s.x(c), f.y, s.column_width(), f.height}, "fill=\"#F2F2F2\"");
        svg.text(s.x(c) + s.column_width() / 2, f.y + f.height + 18, std::to_string(c + 1),
                 std::string(kAxisText) + " text-anchor=\"middle\"");
    }
    const TimeTicks ticks = time_ticks(s.window.begin, s.window.end, 8);
    for (double t : ticks.values_ms) {
        const double y = s.y(t);
        svg.line(f.x, y, f.x + f.width, y, kGridStyle);
        svg.line(f.x - 5, y, f.x, y, "stroke=\"#000000\"");
        svg.text(f.x - 8, y + 4, ticks.label(t), std::string(kAxisText) + " text-anchor=\"end\"");
    }
    svg.text(f.x + f.width / 2, f.y + f.height + 38, "column (x of the object, 512 units cut into equal columns)",
             std::string(kAxisTitle) + " text-anchor=\"middle\"");
    const std::string cx = svg_number(f.x - 72), cy = svg_number(f.y + f.height / 2);
    svg.text(f.x - 72, f.y + f.height / 2, std::string("time (") + ticks.unit() + "), later upward",
             std::string(kAxisTitle) + " text-anchor=\"middle\" transform=\"rotate(-90 " + cx + " " + cy + ")\"");
}

}  // namespace

void draw_columns(SvgDocument& svg, const Box& frame, const MapScene& scene) {
    const ColumnScale s{frame, scene.window, column_count(scene.map->map().CircleSize)};
    draw_axes(svg, s);
    open_clipped(svg, "columns-clip", frame);
    const double w = s.column_width();
    uint64_t drawn = 0;
    for (const zembra::HitObject& o : scene.map->hit_objects()) {
        if (drawn == kMaxDrawnNotes) break;
        const bool hold = kind_of(o) == ObjectKind::Hold && o.EndTime > o.Time;
        if (!scene.window.contains(o.Time) && !(hold && o.Time < scene.window.begin && o.EndTime >= scene.window.begin)) {
            continue;
        }
        ++drawn;
        const double x = s.x(column_of(o.X, s.columns));
        const double y = s.y(o.Time);
        if (hold) {
            const double top = s.y(o.EndTime);
            svg.rect({x + w * 0.2, top, w * 0.6, y - top},
                     std::string("fill=\"") + zembra_tools::palette::kSkyBlue + "\" stroke=\"#000000\" stroke-width=\"1\"");
        }
        svg.rect({x + w * 0.06, y - 3, w * 0.88, 6},
                 std::string("fill=\"") + zembra_tools::palette::kBlue + "\" stroke=\"#000000\" stroke-width=\"1\"");
    }
    note_window(svg, frame, scene, kReadableNotesPerColumn * s.columns, kMaxDrawnNotes);
    close_clipped(svg, frame);
}

}  // namespace zembra_draw
