// The benchmark's figures as a bar chart (SVG), in two panels. Above, one
// group per part of the file with one horizontal bar per library, on an axis
// scaled to the parse figures; the line-end limits stand beside them in grey
// and, being several times faster, run past that axis: such a bar is cut
// with a break mark and carries its value. Below, apart on its own axis, the
// host helper's sizing beside the whole-file parse it prepares, one core each.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace zembra_bench {

struct BarSeries {
    std::string label;              // the legend entry
    std::vector<double> mb_per_s;   // per group; NaN: no bar
    bool limit = false;             // a reference drawn in grey, which may be cut
};

struct BenchChart {
    std::string title;
    std::string subtitle;             // what was measured, how
    std::vector<std::string> groups;  // "whole file", "[HitObjects]", ...
    std::vector<BarSeries> series;    // in bar order within a group
    // The lower panel; NaN leaves it out.
    double sizing_mb_per_s = std::numeric_limits<double>::quiet_NaN();
    double one_core_parse_mb_per_s = std::numeric_limits<double>::quiet_NaN();
    std::string one_core_parse_label;  // which library parsed
};

std::string draw_bench_chart(const BenchChart& chart);

}  // namespace zembra_bench
