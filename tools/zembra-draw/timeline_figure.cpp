// The timeline of the whole map: timing points in a lane of their own,
// object density as a histogram, breaks shaded, the playfield's window
// marked, and a key.
#include <algorithm>
#include <cmath>

#include "map_figures.h"

namespace zembra_draw {

namespace {

using zembra_tools::svg_number;
namespace palette = zembra_tools::palette;

constexpr double kLaneHeight = 30;  // the timing-point lane above the histogram

struct TimeScale {
    Box frame;
    TimeRange span;
    double x(double ms) const {
        const double f = (ms - span.begin) / (span.end - span.begin);
        return frame.x + frame.width * std::clamp(std::isfinite(f) ? f : 0.0, -0.01, 1.01);
    }
};

// Objects per bin: bins of a round width, about 120 over the span, on
// whole multiples of that width.
struct Histogram {
    double first_ms;
    double width_ms;
    std::vector<uint64_t> counts;
};

Histogram object_histogram(const MapScene& scene) {
    const TimeRange& span = scene.span;
    const double width = zembra_tools::axis_ticks(0, (span.end - span.begin) / 1000, 120).step * 1000;
    Histogram h{std::floor(span.begin / width) * width, width, {}};
    h.counts.assign(static_cast<size_t>(std::ceil((span.end - h.first_ms) / width)) + 1, 0);
    for (const zembra::HitObject& o : scene.map->hit_objects()) {
        if (!std::isfinite(o.Time)) continue;
        const double bin = std::floor((o.Time - h.first_ms) / width);
        ++h.counts[static_cast<size_t>(std::clamp(bin, 0.0, static_cast<double>(h.counts.size() - 1)))];
    }
    return h;
}

// The count axis of the histogram: round ticks up to at least the peak.
struct CountScale {
    Box plot;
    zembra_tools::AxisTicks ticks;
    double top;
    double y(double v) const { return plot.y + plot.height * (1.0 - v / top); }
};

CountScale count_scale(const Box& plot, const Histogram& h) {
    const uint64_t peak = std::max<uint64_t>(1, *std::max_element(h.counts.begin(), h.counts.end()));
    // Whole counts only: a peak of 1 or 2 gets that many ticks.
    CountScale c{plot, zembra_tools::axis_ticks(0, static_cast<double>(peak), static_cast<int>(std::min<uint64_t>(peak, 4))), 0};
    c.top = std::max(static_cast<double>(peak), c.ticks.values.back());
    return c;
}

void draw_bars(SvgDocument& svg, const TimeScale& s, const CountScale& c, const Histogram& h) {
    for (double v : c.ticks.values) svg.line(c.plot.x, c.y(v), c.plot.x + c.plot.width, c.y(v), kGridStyle);
    const std::string bottom = svg_number(c.plot.y + c.plot.height);
    std::string d;
    for (size_t i = 0; i < h.counts.size(); ++i) {
        if (h.counts[i] == 0) continue;
        const double begin = h.first_ms + static_cast<double>(i) * h.width_ms;
        d += "M" + svg_number(s.x(begin)) + " " + bottom + "V" + svg_number(c.y(static_cast<double>(h.counts[i]))) +
             "H" + svg_number(s.x(begin + h.width_ms)) + "V" + bottom + "Z";
    }
    if (!d.empty()) svg.path(d, std::string("fill=\"") + palette::kBlue + "\" stroke=\"none\"");
}

void draw_count_axis(SvgDocument& svg, const CountScale& c, const Histogram& h) {
    const Box& plot = c.plot;
    for (double v : c.ticks.values) {
        svg.line(plot.x - 5, c.y(v), plot.x, c.y(v), "stroke=\"#000000\"");
        svg.text(plot.x - 8, c.y(v) + 4, zembra_tools::tick_label(v, c.ticks.step),
                 std::string(kAxisText) + " text-anchor=\"end\"");
    }
    const double seconds = h.width_ms / 1000;
    const std::string label = "objects per " + zembra_tools::tick_label(seconds, seconds) + " s";
    const std::string cx = svg_number(plot.x - 50), cy = svg_number(plot.y + plot.height / 2);
    svg.text(plot.x - 50, plot.y + plot.height / 2, label,
             std::string(kAxisTitle) + " text-anchor=\"middle\" transform=\"rotate(-90 " + cx + " " + cy + ")\"");
}

// Uninherited points: full-height vermillion lines; inherited ones: short
// green lines in the lower half, so the two differ in shape as well as hue.
void draw_timing_lane(SvgDocument& svg, const TimeScale& s, const Box& lane, const MapScene& scene) {
    std::string tall, low;
    for (const zembra::TimingPoint& t : scene.map->timing_points()) {
        const std::string x = svg_number(s.x(t.Time));
        if (t.Uninherited) {
            tall += "M" + x + " " + svg_number(lane.y + 2) + "V" + svg_number(lane.y + lane.height);
        } else {
            low += "M" + x + " " + svg_number(lane.y + lane.height * 0.55) + "V" + svg_number(lane.y + lane.height);
        }
    }
    if (!low.empty()) svg.path(low, std::string("stroke=\"") + palette::kGreen + "\" stroke-width=\"1.5\"");
    if (!tall.empty()) svg.path(tall, std::string("stroke=\"") + palette::kVermillion + "\" stroke-width=\"2\"");
}

void draw_time_axis(SvgDocument& svg, const TimeScale& s, const Box& f) {
    const zembra_tools::AxisTicks ticks = zembra_tools::axis_ticks(s.span.begin / 1000, s.span.end / 1000, 12);
    for (double t : ticks.values) {
        const double x = s.x(t * 1000);
        svg.line(x, f.y + f.height, x, f.y + f.height + 5, "stroke=\"#000000\"");
        svg.text(x, f.y + f.height + 18, zembra_tools::tick_label(t, ticks.step), std::string(kAxisText) + " text-anchor=\"middle\"");
    }
    svg.text(f.x + f.width / 2, f.y + f.height + 38, "time (s)", std::string(kAxisTitle) + " text-anchor=\"middle\"");
}

void draw_key(SvgDocument& svg, double x, double y) {
    struct Entry {
        const char* label;
        std::string swatch;  // the style of a 14 x 10 box, or empty for a tick
        const char* tick;
        bool tall;
    };
    const Entry entries[] = {
        {"hit objects per bin", std::string("fill=\"") + palette::kBlue + "\"", nullptr, false},
        {"uninherited timing point", "", palette::kVermillion, true},
        {"inherited timing point", "", palette::kGreen, false},
        {"break", "fill=\"#D0D0D0\"", nullptr, false},
        {"window on the playfield", std::string("fill=\"") + palette::kOrange + "\" fill-opacity=\"0.3\" stroke=\"" +
                                        palette::kOrange + "\" stroke-width=\"2\"",
         nullptr, false},
    };
    for (const Entry& e : entries) {
        if (e.tick != nullptr) {
            svg.line(x + 7, y - (e.tall ? 12 : 6), x + 7, y + 1, std::string("stroke=\"") + e.tick + "\" stroke-width=\"2\"");
        } else {
            svg.rect({x, y - 10, 14, 10}, e.swatch);
        }
        svg.text(x + 20, y, e.label, kAxisText);
        x += 28 + 6.8 * static_cast<double>(std::char_traits<char>::length(e.label));
    }
}

}  // namespace

void draw_timeline(SvgDocument& svg, const Box& frame, const MapScene& scene) {
    const TimeScale s{frame, scene.span};
    const Box lane{frame.x, frame.y, frame.width, kLaneHeight};
    const Box plot{frame.x, frame.y + kLaneHeight, frame.width, frame.height - kLaneHeight};
    svg.text(frame.x, frame.y - 10, "The whole map: timing points and hit-object density over time",
             "font-size=\"14\" font-weight=\"bold\"");
    open_clipped(svg, "timeline-clip", frame);
    // The window under everything, its outline over everything.
    const double x0 = s.x(scene.window.begin), x1 = s.x(scene.window.end);
    const Box window{x0, frame.y, std::max(x1 - x0, 2.0), frame.height};
    svg.rect(window, std::string("fill=\"") + palette::kOrange + "\" fill-opacity=\"0.3\"");
    for (const zembra::BreakPeriod& b : scene.map->breaks()) {
        svg.rect({s.x(b.StartTime), frame.y, s.x(b.EndTime) - s.x(b.StartTime), frame.height}, "fill=\"#D0D0D0\"");
    }
    const Histogram histogram = object_histogram(scene);
    const CountScale counts = count_scale(plot, histogram);
    draw_bars(svg, s, counts, histogram);
    svg.line(frame.x, plot.y, frame.x + frame.width, plot.y, "stroke=\"#888888\"");
    svg.rect(window, std::string("fill=\"none\" stroke=\"") + palette::kOrange + "\" stroke-width=\"2\"");
    draw_timing_lane(svg, s, lane, scene);
    close_clipped(svg, frame);
    draw_count_axis(svg, counts, histogram);
    svg.text(lane.x - 8, lane.y + lane.height / 2 + 4, "timing", std::string(kAxisText) + " text-anchor=\"end\"");
    draw_time_axis(svg, s, frame);
    draw_key(svg, frame.x, frame.y + frame.height + 66);
}

}  // namespace zembra_draw
