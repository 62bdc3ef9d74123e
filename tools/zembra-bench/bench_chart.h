// The benchmark's figures as a grouped bar chart (SVG): one group per part
// of the file, one horizontal bar per series (the line-end limits, each
// library, the sizing), MB/s along the axis.
#pragma once

#include <string>
#include <vector>

namespace zembra_tools {

struct BenchChart {
    std::string title;
    std::string subtitle;                     // what was measured, how
    std::vector<std::string> groups;          // "whole file", "[HitObjects]", ...
    std::vector<std::string> series;          // legend entries, in bar order
    std::vector<std::vector<double>> mb_per_s;  // [series][group]; NaN: no bar
};

std::string draw_bench_chart(const BenchChart& chart);

}  // namespace zembra_tools
