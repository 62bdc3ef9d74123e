// Many files through the engine on a few threads, printed in input order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

    // The engine, as soon as it is loaded: the threads parse a short map
    // through it while the inputs are listed. `engine` must outlive the
    // runner.
    void engine_loaded(const zembra::Engine& engine);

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
    // Run by each thread of the pool as it starts.
    void warm_up(unsigned worker);

    const Options& options_;
    std::mutex engine_mutex_;
    std::condition_variable engine_known_;
    const zembra::Engine* engine_ = nullptr;
    bool closing_ = false;  // no engine will come: the threads stop waiting for one
    std::vector<KeptStorage> kept_;  // one per worker, for the first few
    std::unique_ptr<Pool> pool_;     // after kept_: its threads use it until they end
};

}  // namespace zembra_dump
