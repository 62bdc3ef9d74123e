#include "bench_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "svg_document.h"

namespace zembra_tools {

namespace {

constexpr double kWidth = 900;
constexpr double kLabelWidth = 130;  // the group labels left of the bars
constexpr double kPlotRight = 30;
constexpr double kTop = 74;
constexpr double kBar = 13;
constexpr double kBarGap = 3;
constexpr double kGroupGap = 14;
constexpr double kLegendLine = 18;

// Two grey limits first, then the libraries and the sizing in colours that
// stay apart for colour-blind readers.
std::string series_style(size_t i) {
    static const char* const kFills[] = {"#BBBBBB", "#777777", palette::kBlue, palette::kOrange,
                                         palette::kGreen, palette::kPurple, palette::kVermillion,
                                         palette::kSkyBlue, palette::kYellow};
    return std::string("fill=\"") + kFills[i % (sizeof kFills / sizeof kFills[0])] +
           "\" stroke=\"#000000\" stroke-width=\"0.6\"";
}

size_t bars_in(const BenchChart& c, size_t group) {
    size_t n = 0;
    for (const auto& s : c.mb_per_s) n += std::isfinite(s[group]) ? 1 : 0;
    return n;
}

double peak_of(const BenchChart& c) {
    double peak = 1;
    for (const auto& s : c.mb_per_s) {
        for (double v : s) {
            if (std::isfinite(v)) peak = std::max(peak, v);
        }
    }
    return peak;
}

std::string value_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, v >= 100 ? "%.0f" : "%.1f", v);
    return buffer;
}

}  // namespace

std::string draw_bench_chart(const BenchChart& c) {
    double groups_height = 0;
    for (size_t g = 0; g < c.groups.size(); ++g) {
        groups_height += static_cast<double>(bars_in(c, g)) * (kBar + kBarGap) + kGroupGap;
    }
    const Box plot{kLabelWidth, kTop, kWidth - kLabelWidth - kPlotRight, groups_height};
    const double legend_y = plot.y + plot.height + 62;
    const double height = legend_y + static_cast<double>(c.series.size()) * kLegendLine + 16;
    SvgDocument svg(kWidth, height, c.title, c.subtitle);
    svg.text(16, 28, cut_text(valid_text(c.title), 80), "font-size=\"18\" font-weight=\"bold\"");
    svg.text(16, 50, cut_text(valid_text(c.subtitle), 140), "font-size=\"12\" fill=\"#333333\"");

    // Room after the longest bar for its value, inside the frame.
    const double reach = peak_of(c) * 1.12;
    const AxisTicks ticks = axis_ticks(0, reach, 8);
    const double top = std::max(ticks.values.back(), reach);
    auto x = [&](double v) { return plot.x + plot.width * v / top; };
    for (double v : ticks.values) {
        svg.line(x(v), plot.y, x(v), plot.y + plot.height, "stroke=\"#D9D9D9\"");
        svg.line(x(v), plot.y + plot.height, x(v), plot.y + plot.height + 5, "stroke=\"#000000\"");
        svg.text(x(v), plot.y + plot.height + 18, tick_label(v, ticks.step), "font-size=\"12\" text-anchor=\"middle\"");
    }
    svg.text(plot.x + plot.width / 2, plot.y + plot.height + 38, "throughput (MB/s, 1 MB = 10^6 bytes; longer is faster)",
             "font-size=\"13\" text-anchor=\"middle\"");

    double y = plot.y + kGroupGap / 2;
    for (size_t g = 0; g < c.groups.size(); ++g) {
        const double group_height = static_cast<double>(bars_in(c, g)) * (kBar + kBarGap);
        svg.text(plot.x - 8, y + group_height / 2 + 4, cut_text(valid_text(c.groups[g]), 18),
                 "font-size=\"12\" text-anchor=\"end\"");
        for (size_t s = 0; s < c.mb_per_s.size(); ++s) {
            const double v = c.mb_per_s[s][g];
            if (!std::isfinite(v)) continue;
            svg.rect({plot.x, y, x(std::max(v, 0.0)) - plot.x, kBar}, series_style(s));
            svg.text(x(std::max(v, 0.0)) + 4, y + kBar - 2, value_text(v), "font-size=\"11\"");
            y += kBar + kBarGap;
        }
        y += kGroupGap;
        if (g + 1 < c.groups.size()) {
            svg.line(plot.x - 4, y - kGroupGap / 2, plot.x + plot.width, y - kGroupGap / 2, "stroke=\"#EEEEEE\"");
        }
    }
    svg.rect(plot, "fill=\"none\" stroke=\"#000000\"");

    for (size_t s = 0; s < c.series.size(); ++s) {
        const double ly = legend_y + static_cast<double>(s) * kLegendLine;
        svg.rect({plot.x, ly - 10, 16, 11}, series_style(s));
        svg.text(plot.x + 24, ly, cut_text(valid_text(c.series[s]), 100), "font-size=\"12\"");
    }
    return svg.finish();
}

}  // namespace zembra_tools
