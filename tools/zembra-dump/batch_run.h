// Many files through the engine on a few threads, printed in input order.
#pragma once

#include <chrono>
#include <vector>

#include "dump_options.h"
#include "input_list.h"
#include "zembra_host.hpp"

namespace zembra_dump {

// Parses every file and prints one JSON Lines record (or, with --summary,
// one table row) per file in the order of `files`; then the totals with
// --stats. Returns the exit status: 1 if a file could not be read or stdout
// could not be written, else 0. `start` is when the tool started, for MB/s.
int run_batch(const zembra::Engine& engine, const Options& options, const std::vector<InputFile>& files,
              std::chrono::steady_clock::time_point start);

}  // namespace zembra_dump
