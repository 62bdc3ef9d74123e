// Many files through the engine on a few threads, printed in input order.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "dump_options.h"
#include "input_list.h"
#include "kept_storage.h"
#include "zembra_host.hpp"

namespace zembra_dump {

// The threads of a batch: made before the engine is loaded and the inputs
// listed, so that they are running by the time the work is known.
class BatchRunner {
public:
    explicit BatchRunner(const Options& options);
    ~BatchRunner();

    // Parses every file and prints one JSON Lines record (or, with
    // --summary, one table row) per file in the order of `files`; then the
    // totals with --stats. Returns the exit status: 1 if a file could not be
    // read or stdout could not be written, else 0. `start` is when the tool
    // started, for MB/s. Files left out for want of the format's header
    // line (Options::headerless) print nothing and are counted on stderr. The threads have ended when it returns, however it
    // returns, so `engine` may go then.
    int run(const zembra::Engine& engine, const std::vector<zembra_tools::InputFile>& files,
            std::chrono::steady_clock::time_point start);

private:
    struct Pool;
    const Options& options_;
    std::vector<KeptStorage> kept_;  // one per worker, for the first few
    std::unique_ptr<Pool> pool_;     // after kept_: its threads use it until they end
};

}  // namespace zembra_dump
