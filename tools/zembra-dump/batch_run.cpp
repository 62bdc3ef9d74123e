#include "batch_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "batch_output.h"
#include "batch_stats.h"
#include "beatmap_json.h"
#include "bounded_input.h"
#include "kept_storage.h"
#include "ordered_pool.h"
#include "progress_line.h"
#include "terminal_text.h"

namespace zembra_dump {

namespace {

// A worker formats the JSON of a file up to this size itself; a larger
// file's result is kept and its JSON streamed to stdout as it is printed, so
// that its text (several times the input) is never held whole.
constexpr uint64_t kFormatAheadLimit = uint64_t{8} << 20;
// Bytes that files parsed ahead of the one being printed may hold (their
// input, records and formatted text), the file being written out included.
// One file heavier than this still runs, alone.
constexpr uint64_t kReadAheadBudget = uint64_t{512} << 20;
// Bounds, per input byte, of what a file takes while a worker handles it:
// the input and its records (a 4-byte timing point line becomes a 40-byte
// record; 3 bytes with CR line ends), and when formatted ahead, its compact
// JSON too (the same line gives about 27 bytes of JSON, 36 with CR line
// ends). A file that takes less is charged what it holds once done.
constexpr uint64_t kParsedBytesPerInputByte = 15;
constexpr uint64_t kFormattedBytesPerInputByte = kParsedBytesPerInputByte + 40;
// Workers that keep storage from file to file (KeptStorage); the budget
// above holds what they keep between files. Any further workers take an
// owned result per file.
constexpr unsigned kKeptStorageWorkers = 8;
// Files that may be parsed ahead of the one being printed, per thread.
constexpr size_t kWindowPerThread = 4;
// How long the printing thread waits for the next file between redraws of
// the progress line.
constexpr std::chrono::milliseconds kProgressTick(100);

using zembra_tools::InputFile;

struct FileOutcome {
    bool ok = false;
    bool left_out = false;                // no format header line, and such files are skipped
    std::string text;                     // the record or row, when formatted ahead
    std::optional<zembra::Result> result;  // a large file's result, formatted when printed
    std::string error;                    // why the file could not be read
    FileFigures figures;
};

bool skips_headerless(const Options& options, const InputFile& input) {
    return options.headerless == HeaderlessFiles::skip ||
           (options.headerless == HeaderlessFiles::skip_walked && input.from_walk);
}

// The record or row of a parsed file, into `r`; false when the file is left
// out (no format header line, and such files are skipped).
bool format_outcome(FileOutcome& r, const InputFile& input, const Options& options, const zembra::Beatmap& map,
                    std::string_view bytes, bool has_format_header) {
    if (!has_format_header && skips_headerless(options, input)) return false;
    r.figures = figures_of(map, bytes.size(), has_format_header, options.stats);
    if (options.summary) {
        append_summary_row(r.text, input.path, r.figures);
    } else {
        const std::string_view path = input.path;
        zembra_tools::append_beatmap_json(r.text, map, has_format_header, zembra_tools::JsonLayout::one_line, &path);
    }
    return true;
}

// Runs on a worker thread: read, parse, count and format one file; in the
// worker's kept storage when it has one and the file fits, else into a
// result of its own (sized by the helper's pass over the input).
FileOutcome process_file(const zembra::Engine& engine, const InputFile& input, const Options& options,
                         KeptStorage* kept) noexcept {
    FileOutcome r;
    try {
        if (!input.error.empty()) {
            r.error = input.error;
            return r;
        }
        KeptStorage::Outcome route = KeptStorage::Outcome::not_taken;
        if (kept != nullptr) route = kept->parse(engine, input.path, input.size, options.sections, options.max_input);
        if (route == KeptStorage::Outcome::parsed) {
            r.left_out = !format_outcome(r, input, options, kept->map(), kept->input(), kept->has_format_header());
            kept->trim();
            r.ok = true;
            return r;
        }
        zembra::Result result = route == KeptStorage::Outcome::needs_room
                                    ? engine.parse_bytes(kept->input(), options.sections)
                                    : zembra_tools::parse_bounded(engine, input.path, options.sections, options.max_input);
        if (kept != nullptr) kept->trim();
        if (options.summary || result.input().size() <= kFormatAheadLimit) {
            r.left_out = !format_outcome(r, input, options, result.map(), result.input(), result.has_format_header());
        } else if (!result.has_format_header() && skips_headerless(options, input)) {
            r.left_out = true;
        } else {
            r.figures = figures_of(result.map(), result.input().size(), result.has_format_header(), options.stats);
            r.result.emplace(std::move(result));
        }
        r.ok = true;
    } catch (const std::bad_alloc&) {
        r = FileOutcome{};  // left without an error: reported as out of memory
    } catch (const std::exception& e) {
        r = FileOutcome{};
        try {
            r.error = e.what();
        } catch (...) {
            // Left empty: reported as out of memory.
        }
    }
    return r;
}

// The totals after the batch, after a --summary table on stdout, else on
// stderr; false when they could not all be written there (a failure on
// stdout is found by the flush that follows).
bool write_stats(const BatchStats& stats, const Options& options, double seconds, const char* variant) {
    if (options.summary) {
        stats.write(stdout, seconds, variant);
        return true;
    }
    std::clearerr(stderr);  // an earlier progress line or message counts for nothing here
    stats.write(stderr, seconds, variant);
    return std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
}

void report_left_out(uint64_t count) {
    std::fprintf(stderr,
                 "zembra-dump: %llu file%s without the format's header line left out (--headerless keep prints "
                 "them)\n",
                 static_cast<unsigned long long>(count), count == 1 ? "" : "s");
}

// What a file is charged to the budget before it is read: a bound of what
// its worker will hold (the size is 0 for a pipe, which --max-input bounds).
uint64_t estimated_bytes(const InputFile& input) {
    const uint64_t per_byte =
        input.size <= kFormatAheadLimit ? kFormattedBytesPerInputByte : kParsedBytesPerInputByte;
    return input.size * per_byte;
}

// What a file's outcome holds until it has been written out: its formatted
// text, or the kept result (input and arrays) that is formatted as it is
// written.
uint64_t held_bytes(const FileOutcome& r) {
    uint64_t bytes = r.text.capacity() + r.error.capacity();
    if (r.result) bytes += r.result->input().size() + zembra_capacity_bytes(&r.result->capacities());
    return bytes;
}

unsigned thread_count(const Options& options) {
    return options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

struct BatchRunner::Pool : OrderedPool<FileOutcome> {
    using OrderedPool<FileOutcome>::OrderedPool;
};

// The pool's threads start before the engine is loaded and the inputs are
// listed, and meanwhile warm the storage that the workers keep: their own,
// and the first thread also the consumer's (worker 0), whose thread is busy
// loading the engine. Then each parses a short map once the engine is there.
BatchRunner::BatchRunner(const Options& options)
    : options_(options), kept_(std::min(thread_count(options), kKeptStorageWorkers)) {
    pool_ = std::make_unique<Pool>(thread_count(options), [this](unsigned worker) { warm_up(worker); });
}

BatchRunner::~BatchRunner() {
    {
        std::lock_guard<std::mutex> lock(engine_mutex_);
        closing_ = true;
    }
    engine_known_.notify_all();
    pool_.reset();
}

void BatchRunner::engine_loaded(const zembra::Engine& engine) {
    {
        std::lock_guard<std::mutex> lock(engine_mutex_);
        engine_ = &engine;
    }
    engine_known_.notify_all();
}

void BatchRunner::warm_up(unsigned worker) {
    if (worker >= kept_.size()) return;
    kept_[worker].warm();
    if (worker == 1) kept_[0].warm();
    std::unique_lock<std::mutex> lock(engine_mutex_);
    engine_known_.wait(lock, [&] { return engine_ != nullptr || closing_; });
    if (engine_ == nullptr) return;
    const zembra::Engine& engine = *engine_;
    lock.unlock();
    kept_[worker].warm_up_engine(engine);
}

int BatchRunner::run(const zembra::Engine& engine, const std::vector<InputFile>& files,
                     std::chrono::steady_clock::time_point start) {
    const Options& options = options_;
    std::atomic<uint64_t> files_done{0};
    std::atomic<uint64_t> bytes_done{0};
    // The workers use what is above; they end before it goes, on any return.
    struct StopOnExit {
        Pool& pool;
        ~StopOnExit() { pool.stop(); }
    } stop_on_exit{*pool_};
    Pool& pool = *pool_;

    const size_t busy_threads = std::min<size_t>(thread_count(options), std::max<size_t>(files.size(), 1));
    uint64_t total_bytes = 0;
    for (const InputFile& f : files) total_bytes += f.size;
    const uint64_t kept_bytes = kept_.size() * KeptStorage::kKeptBytesLimit;
    pool.start(
        files.size(), kWindowPerThread * busy_threads, kReadAheadBudget - kept_bytes,
        [&](size_t i) { return estimated_bytes(files[i]); },
        [&](size_t i, unsigned worker) {
            KeptStorage* kept = worker < kept_.size() ? &kept_[worker] : nullptr;
            FileOutcome r = process_file(engine, files[i], options, kept);
            bytes_done.fetch_add(files[i].size, std::memory_order_relaxed);
            files_done.fetch_add(1, std::memory_order_relaxed);
            return r;
        },
        held_bytes);

    ProgressLine progress(is_terminal(stderr) ? stderr : nullptr, files.size(), total_bytes);
    // When stdout goes to the same terminal, the progress line is erased
    // before each write and redrawn after it.
    const bool shared_terminal = is_terminal(stderr) && is_terminal(stdout);
    auto update_progress = [&] {
        progress.update(files_done.load(std::memory_order_relaxed), bytes_done.load(std::memory_order_relaxed));
    };

    BatchStats stats;
    uint64_t left_out = 0;
    bool any_failed = false;
    bool output_ok = !options.summary || write_text(stdout, summary_header());
    int output_errno = output_ok ? 0 : errno;
    std::string error_text;
    for (size_t i = 0; i < files.size() && output_ok; ++i) {
        std::optional<FileOutcome> r;
        while (!(r = pool.take(kProgressTick))) update_progress();
        const std::string& path = files[i].path;
        std::string_view text = r->text;
        if (r->left_out) {
            ++left_out;
            update_progress();
            continue;
        }
        if (r->ok) {
            stats.add(r->figures);
        } else {
            any_failed = true;
            stats.add_failure();
            const std::string why = r->error.empty() ? "out of memory while reading " + zembra_tools::input_name(path) : r->error;
            progress.clear();
            std::fprintf(stderr, "zembra-dump: %s\n", zembra_tools::terminal_text(why).c_str());
            error_text.clear();
            if (options.summary) {
                append_summary_error_row(error_text, path, why);
            } else {
                append_error_record(error_text, path, why);
            }
            text = error_text;
        }

        if (shared_terminal) progress.clear();
        errno = 0;
        if (r->result) {
            const std::string_view shown = path;
            output_ok = zembra_tools::write_beatmap_json(stdout, *r->result, zembra_tools::JsonLayout::one_line,
                                                         &shown);
        } else {
            output_ok = write_text(stdout, text);
        }
        if (output_ok && shared_terminal) output_ok = std::fflush(stdout) == 0;
        if (!output_ok) output_errno = errno;
        update_progress();
    }
    if (!output_ok) pool.cancel();  // the files not yet started are left alone
    progress.clear();

    bool stats_ok = true;
    if (output_ok && options.stats) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stats_ok = write_stats(stats, options, seconds, engine.variant().c_str());
    }
    if (left_out > 0) report_left_out(left_out);
    if (output_ok) {
        errno = 0;
        output_ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
        if (!output_ok) output_errno = errno;
    }
    if (!output_ok) report_output_error(output_errno);
    return any_failed || !output_ok || !stats_ok ? 1 : 0;
}

}  // namespace zembra_dump
