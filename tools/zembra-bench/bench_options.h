// The command line of zembra-bench.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zembra_bench {

struct Options {
    std::vector<std::string> libraries;  // after read_options: the paths to load ("" the helper's choice)
    std::vector<std::string> paths, lists;
    uint64_t generate = 32, seed = 1, size = 0;  // size 0: the generator's default
    uint64_t max_input = 0;                      // bytes read of any one file; 0: the tools' default
    bool compare = false;
    uint64_t threads = 1;
    uint64_t rounds = 5;
    double min_time = 0.1;
    bool strict = false;
    std::string svg;  // where to draw the chart; empty: no chart
};

// The most bytes a generated corpus may hold in memory.
inline constexpr uint64_t kMaxGeneratedBytes = uint64_t{4} << 30;

// Returns -1 to go on, else the exit status (0 after --help, 2 for a usage
// error, reported on stderr).
int read_options(int argc, char** argv, Options* opt);

}  // namespace zembra_bench
