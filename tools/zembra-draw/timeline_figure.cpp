// The timeline of the whole map: timing points in a lane of their own,
// object density as a histogram, breaks shaded, the playfield's window
// marked, and a key.
//
// Whatever the map holds, the marks are merged before they are drawn:
// timing points and breaks per pixel column, objects per time bin, so the
// timeline's size in the file is bounded by its width, not by the map.
#include <algorithm>
#include <cmath>

#include "map_figures.h"
#include "time_axis.h"

namespace zembra_draw {

namespace {

using zembra_tools::svg_number;
namespace palette = zembra_tools::palette;

constexpr double kLaneHeight = 30;       // the timing-point lane above the histogram
constexpr double kTickWidth = 1.5;       // a timing point, in pixels
constexpr double kMinBreakWidth = 2;     // a break shorter than this is drawn this wide
constexpr double kMinWindowWidth = 4;    // and so is the window on the playfield

struct TimeScale {
    Box frame;
    TimeRange span;
    double x(double ms) const {
        const double f = (ms - span.begin) / (span.end - span.begin);
        return frame.x + frame.width * std::clamp(std::isfinite(f) ? f : 0.0, -0.01, 1.01);
    }
};

// The whole-pixel columns of a frame that marks cover, counted with a
// difference array so that a wide mark costs no more than a narrow one.
class PixelColumns {
public:
    PixelColumns(double left, double width)
        : left_(left), counts_(static_cast<size_t>(std::max(1.0, std::ceil(width))) + 1, 0) {}

    // Covers the columns that [x0, x1] (pixels) touches; a range narrower
    // than `min_width` is widened about its middle.
    void cover(double x0, double x1, double min_width) {
        if (x1 - x0 < min_width) {
            const double mid = (x0 + x1) / 2;
            x0 = mid - min_width / 2;
            x1 = mid + min_width / 2;
        }
        const size_t c0 = column(x0), c1 = column(x1);
        ++counts_[c0];
        --counts_[c1 + 1];
    }

    // Runs of covered columns, as pixel ranges, left to right.
    struct Run {
        double x0, x1;
    };
    std::vector<Run> runs() const {
        std::vector<Run> out;
        int64_t depth = 0;
        for (size_t c = 0; c + 1 < counts_.size(); ++c) {
            const bool was = depth > 0;
            depth += counts_[c];
            const double x = left_ + static_cast<double>(c);
            if (depth > 0 && !was) out.push_back({x, x + 1});
            if (depth > 0) out.back().x1 = x + 1;
        }
        return out;
    }

private:
    size_t column(double x) const {
        const double c = std::floor(x - left_);
        return static_cast<size_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, static_cast<double>(counts_.size() - 2)));
    }

    double left_;
    std::vector<int64_t> counts_;
};

// One path of rectangles from `top` to `bottom`, one per run.
std::string runs_path(const std::vector<PixelColumns::Run>& runs, double top, double bottom) {
    std::string d;
    for (const PixelColumns::Run& r : runs) {
        d += "M" + svg_number(r.x0) + " " + svg_number(top) + "H" + svg_number(r.x1) + "V" + svg_number(bottom) + "H" +
             svg_number(r.x0) + "Z";
    }
    return d;
}

// Objects per bin: bins of a round width, about 120 over the span, on
// whole multiples of that width.
struct Histogram {
    double first_ms;
    double width_ms;
    std::vector<uint64_t> counts;
};

Histogram object_histogram(const MapScene& scene) {
    const TimeRange& span = scene.span;
    const double width = time_step(span.end - span.begin, 120);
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
    const std::string label = "objects per " + duration_text(h.width_ms);
    const std::string cx = svg_number(plot.x - 50), cy = svg_number(plot.y + plot.height / 2);
    svg.text(plot.x - 50, plot.y + plot.height / 2, label,
             std::string(kAxisTitle) + " text-anchor=\"middle\" transform=\"rotate(-90 " + cx + " " + cy + ")\"");
}

// Uninherited points: full-height vermillion marks; inherited ones: short
// green marks in the lower half, so the two differ in shape as well as hue.
// Points closer than a pixel merge into one mark, a run of them into a band.
void draw_timing_lane(SvgDocument& svg, const TimeScale& s, const Box& lane, const MapScene& scene) {
    PixelColumns tall(lane.x, lane.width), low(lane.x, lane.width);
    for (const zembra::TimingPoint& t : scene.map->timing_points()) {
        const double x = s.x(t.Time);
        (t.Uninherited ? tall : low).cover(x, x, kTickWidth);
    }
    const std::string low_d = runs_path(low.runs(), lane.y + lane.height * 0.55, lane.y + lane.height);
    const std::string tall_d = runs_path(tall.runs(), lane.y + 2, lane.y + lane.height);
    if (!low_d.empty()) svg.path(low_d, std::string("fill=\"") + palette::kGreen + "\"");
    if (!tall_d.empty()) svg.path(tall_d, std::string("fill=\"") + palette::kVermillion + "\"");
}

void draw_breaks(SvgDocument& svg, const TimeScale& s, const Box& frame, const MapScene& scene) {
    PixelColumns columns(frame.x, frame.width);
    for (const zembra::BreakPeriod& b : scene.map->breaks()) {
        columns.cover(s.x(b.StartTime), s.x(b.EndTime), kMinBreakWidth);
    }
    const std::string d = runs_path(columns.runs(), frame.y, frame.y + frame.height);
    if (!d.empty()) svg.path(d, "fill=\"#D0D0D0\"");
}

void draw_time_axis(SvgDocument& svg, const TimeScale& s, const Box& f) {
    const TimeTicks ticks = time_ticks(s.span.begin, s.span.end, 10);
    for (double t : ticks.values_ms) {
        const double x = s.x(t);
        svg.line(x, f.y + f.height, x, f.y + f.height + 5, "stroke=\"#000000\"");
        svg.text(x, f.y + f.height + 18, ticks.label(t), std::string(kAxisText) + " text-anchor=\"middle\"");
    }
    svg.text(f.x + f.width / 2, f.y + f.height + 38, std::string("time (") + ticks.unit() + ")",
             std::string(kAxisTitle) + " text-anchor=\"middle\"");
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
    // The window under everything, its outline over all but the timing
    // points; at least a few pixels wide, so that it shows on a map of any
    // length.
    double x0 = s.x(scene.window.begin), x1 = s.x(scene.window.end);
    if (x1 - x0 < kMinWindowWidth) {
        const double mid = (x0 + x1) / 2;
        x0 = mid - kMinWindowWidth / 2;
        x1 = mid + kMinWindowWidth / 2;
    }
    const Box window{x0, frame.y, x1 - x0, frame.height};
    svg.rect(window, std::string("fill=\"") + palette::kOrange + "\" fill-opacity=\"0.3\"");
    draw_breaks(svg, s, frame, scene);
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
