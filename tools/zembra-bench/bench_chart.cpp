/*
 * Lays out throughput figures as horizontal bars and returns them as one SVG string. The heights
 * of the groups are added up first, because the document needs its full size before anything is
 * drawn. The panels and the legend are then placed downwards from those sums. ValueAxis maps a
 * value to an x position for the grid and the bars alike, so both panels share the same drawing
 * helpers. A figure that is not finite gets no bar and takes no room.
 */
#include "bench_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "svg_document.h"

namespace zembra_bench {

namespace {

using zembra_tools::AxisTicks;
using zembra_tools::Box;
using zembra_tools::SvgDocument;
using zembra_tools::svg_number;
namespace palette = zembra_tools::palette;

constexpr double kWidth = 900;
constexpr double kLabelWidth = 130;  // the group labels left of the bars
constexpr double kPlotRight = 30;
constexpr double kTop = 74;
constexpr double kBar = 13;
constexpr double kBarGap = 3;
constexpr double kGroupGap = 14;
constexpr double kLegendLine = 18;
constexpr double kPanelGap = 64;  // from an axis title to the next panel's title

// Limits in two greys; the libraries, and the sizing, in colours that stay
// apart for colour-blind readers.
const char* const kLimitFills[] = {"#BBBBBB", "#777777"};
// Taken in order by the series that are not limits; an eighth such series starts again at the
// first colour.
const char* const kLibraryFills[] = {palette::kBlue, palette::kOrange, palette::kGreen, palette::kPurple,
                                     palette::kVermillion, palette::kSkyBlue, palette::kYellow};
constexpr const char* kSizingFill = palette::kGreen;

std::string bar_style(const char* fill) {
    return std::string("fill=\"") + fill + "\" stroke=\"#000000\" stroke-width=\"0.6\"";
}

// Counts the earlier series of the same kind, so limits and libraries step through their colours
// independently. For the order limit, library, limit, library, the last has one library before it
// and gets the second library colour. Bars and legend both ask here, which keeps them in
// agreement.
const char* fill_of(const BenchChart& c, size_t s) {
    size_t limits = 0, libraries = 0;
    for (size_t i = 0; i < s; ++i) (c.series[i].limit ? limits : libraries) += 1;
    return c.series[s].limit ? kLimitFills[limits % 2] : kLibraryFills[libraries % std::size(kLibraryFills)];
}

// Must apply the same test as the drawing loop in draw_bench_chart: the plot's height comes from
// this count, and a difference would push bars out of the frame or leave a hole.
size_t bars_in(const BenchChart& c, size_t group) {
    size_t n = 0;
    for (const BarSeries& s : c.series) n += group < s.mb_per_s.size() && std::isfinite(s.mb_per_s[group]) ? 1 : 0;
    return n;
}

// One decimal below 100, none from there on: 45.67 gives 45.7 and 1234.6 gives 1235.
std::string value_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, v >= 100 ? "%.0f" : "%.1f", v);
    return buffer;
}

// An axis from 0 with room after the longest bar for its value.
struct ValueAxis {
    Box plot;
    AxisTicks ticks;
    double top;
    // The floor of 1 keeps top above zero when there is no figure at all, so x() never divides by
    // zero. A peak of 500 asks for an axis up to 560.
    ValueAxis(const Box& p, double peak) : plot(p), ticks(zembra_tools::axis_ticks(0, std::max(peak, 1.0) * 1.12, 8)) {
        // The last tick may fall short of the padded peak or lie past it; the larger of the two
        // keeps both inside the plot.
        top = std::max(ticks.values.back(), std::max(peak, 1.0) * 1.12);
    }
    // In the upper plot, 740 wide from x = 130, a value of 280 on an axis up to 560 lands at 130 +
    // 370 = 500. Values outside the axis stick to its ends.
    double x(double v) const { return plot.x + plot.width * std::clamp(v, 0.0, top) / top; }
};

void draw_axis(SvgDocument& svg, const ValueAxis& a, const std::string& title) {
    const Box& p = a.plot;
    for (double v : a.ticks.values) {
        svg.line(a.x(v), p.y, a.x(v), p.y + p.height, "stroke=\"#D9D9D9\"");
        svg.line(a.x(v), p.y + p.height, a.x(v), p.y + p.height + 5, "stroke=\"#000000\"");
        svg.text(a.x(v), p.y + p.height + 18, zembra_tools::tick_label(v, a.ticks.step),
                 "font-size=\"12\" text-anchor=\"middle\"");
    }
    svg.text(p.x + p.width / 2, p.y + p.height + 38, title, "font-size=\"13\" text-anchor=\"middle\"");
}

// One bar from the axis's zero. A bar past the axis's end runs to the
// plot's edge, cut by a break mark, with its value written inside.
void draw_bar(SvgDocument& svg, const ValueAxis& a, double y, double v, const char* fill) {
    const double end = a.plot.x + a.plot.width;
    // Negative values are drawn as a bar of no length, but the text still shows the value itself.
    if (v <= a.top) {
        svg.rect({a.plot.x, y, a.x(std::max(v, 0.0)) - a.plot.x, kBar}, bar_style(fill));
        svg.text(a.x(std::max(v, 0.0)) + 4, y + kBar - 2, value_text(v), "font-size=\"11\"");
        return;
    }
    svg.rect({a.plot.x, y, end - a.plot.x, kBar}, bar_style(fill));
    // With the plot's right edge at 870 the cut is at 808 and the two slanted strokes span 805 to
    // 814. The value ends at 866, to the right of the break. The strokes reach 2 past the bar
    // above and below, so they sever it fully.
    const double cut = end - 62;
    svg.path("M" + svg_number(cut - 3) + " " + svg_number(y + kBar + 2) + "L" + svg_number(cut + 1) + " " +
                 svg_number(y - 2) + "M" + svg_number(cut + 2) + " " + svg_number(y + kBar + 2) + "L" +
                 svg_number(cut + 6) + " " + svg_number(y - 2),
             "stroke=\"#FFFFFF\" stroke-width=\"2.5\"");
    // The text colour is picked for the bar's own fill. Skipping one character and reading the
    // rest as hexadecimal requires fills of the form #RRGGBB; a named colour would not parse.
    svg.text(end - 4, y + kBar - 2, value_text(v),
             std::string("font-size=\"11\" text-anchor=\"end\" fill=\"") + zembra_tools::ink_on(static_cast<uint32_t>(std::strtoul(fill + 1, nullptr, 16))) + "\"");
}

}  // namespace

std::string draw_bench_chart(const BenchChart& c) {
    double groups_height = 0;
    for (size_t g = 0; g < c.groups.size(); ++g) {
        // Two bars take 2 * 16 + 14 = 46. The drawing loop below advances y by the same amounts,
        // so a change to the spacing has to be made in both places.
        groups_height += static_cast<double>(bars_in(c, g)) * (kBar + kBarGap) + kGroupGap;
    }
    const Box plot{kLabelWidth, kTop, kWidth - kLabelWidth - kPlotRight, groups_height};
    // Both figures are needed, since the lower panel compares them; with either one missing, the
    // legend moves up into its place.
    const bool sizing = std::isfinite(c.sizing_mb_per_s) && std::isfinite(c.one_core_parse_mb_per_s);
    const double sizing_y = plot.y + plot.height + kPanelGap + 20;
    const Box sizing_plot{kLabelWidth, sizing_y, plot.width, 2 * (kBar + kBarGap) + kGroupGap};
    const double legend_y = (sizing ? sizing_plot.y + sizing_plot.height : plot.y + plot.height) + 62;
    // The two extra lines are for the sizing entry and the closing note; without the sizing panel
    // one of them stays blank.
    const double height = legend_y + static_cast<double>(c.series.size() + 2) * kLegendLine + 16;
    SvgDocument svg(kWidth, height, c.title, c.subtitle);
    svg.text(16, 28, zembra_tools::cut_text(zembra_tools::valid_text(c.title), 80), "font-size=\"18\" font-weight=\"bold\"");
    svg.text(16, 50, zembra_tools::cut_text(zembra_tools::valid_text(c.subtitle), 140), "font-size=\"12\" fill=\"#333333\"");

    // The parse figures set the axis; the limits may run past it.
    double peak = 0;
    // Taking the limits into the peak would squeeze the parse bars: with parsing at 1000 and a
    // limit at 9000 the axis still ends near 1120, and the limit is cut.
    for (const BarSeries& s : c.series) {
        for (double v : s.mb_per_s) {
            if (!s.limit && std::isfinite(v)) peak = std::max(peak, v);
        }
    }
    const ValueAxis axis(plot, peak);
    draw_axis(svg, axis, "throughput (MB/s, 1 MB = 10^6 bytes; longer is faster)");
    double y = plot.y + kGroupGap / 2;
    for (size_t g = 0; g < c.groups.size(); ++g) {
        const double group_height = static_cast<double>(bars_in(c, g)) * (kBar + kBarGap);
        svg.text(plot.x - 8, y + group_height / 2 + 4, zembra_tools::cut_text(zembra_tools::valid_text(c.groups[g]), 18),
                 "font-size=\"12\" text-anchor=\"end\"");
        for (size_t s = 0; s < c.series.size(); ++s) {
            // Skipped without moving y, so the bars that remain close up.
            if (g >= c.series[s].mb_per_s.size() || !std::isfinite(c.series[s].mb_per_s[g])) continue;
            draw_bar(svg, axis, y, c.series[s].mb_per_s[g], fill_of(c, s));
            y += kBar + kBarGap;
        }
        y += kGroupGap;
        // y already stands at the next group, so half a gap back is the middle of the space
        // between the two. The last group gets no line.
        if (g + 1 < c.groups.size()) {
            svg.line(plot.x - 4, y - kGroupGap / 2, plot.x + plot.width, y - kGroupGap / 2, "stroke=\"#EEEEEE\"");
        }
    }
    svg.rect(plot, "fill=\"none\" stroke=\"#000000\"");

    if (sizing) {
        svg.text(16, sizing_plot.y - 12, "Sizing the arrays beside the parse it prepares: whole file, one core",
                 "font-size=\"14\" font-weight=\"bold\"");
        // Scaled to the larger of the two figures, so neither bar here is ever cut.
        const ValueAxis sizing_axis(sizing_plot, std::max(c.sizing_mb_per_s, c.one_core_parse_mb_per_s));
        draw_axis(svg, sizing_axis, "throughput (MB/s), its own axis");
        const double y0 = sizing_plot.y + kGroupGap / 2;
        svg.text(sizing_plot.x - 8, y0 + kBar - 2, "sizing", "font-size=\"12\" text-anchor=\"end\"");
        draw_bar(svg, sizing_axis, y0, c.sizing_mb_per_s, kSizingFill);
        svg.text(sizing_plot.x - 8, y0 + kBar + kBarGap + kBar - 2, "parse", "font-size=\"12\" text-anchor=\"end\"");
        // The colour of the first series that is not a limit, which ties this bar to the upper
        // panel when the figure comes from that library.
        draw_bar(svg, sizing_axis, y0 + kBar + kBarGap, c.one_core_parse_mb_per_s, kLibraryFills[0]);
        svg.rect(sizing_plot, "fill=\"none\" stroke=\"#000000\"");
    }

    // Keeps running after the loop: the sizing entry and the note take the next free lines.
    double ly = legend_y;
    for (size_t s = 0; s < c.series.size(); ++s, ly += kLegendLine) {
        svg.rect({plot.x, ly - 10, 16, 11}, bar_style(fill_of(c, s)));
        svg.text(plot.x + 24, ly, zembra_tools::cut_text(zembra_tools::valid_text(c.series[s].label), 100), "font-size=\"12\"");
    }
    if (sizing) {
        svg.rect({plot.x, ly - 10, 16, 11}, bar_style(kSizingFill));
        svg.text(plot.x + 24, ly,
                 zembra_tools::cut_text(zembra_tools::valid_text("sizing (zembra_size_arrays), beside " + c.one_core_parse_label +
                                                                 " parsing, each on one core"),
                                        100),
                 "font-size=\"12\"");
        ly += kLegendLine;
    }
    svg.text(plot.x, ly, "A bar cut by a white break runs past its axis: its value is written at its end.",
             "font-size=\"12\" fill=\"#333333\"");
    return svg.finish();
}

}  // namespace zembra_bench
