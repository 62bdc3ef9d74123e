// zembra-dump: parse beatmap files through the engine library, as a host
// does, and print what it read. One file prints the whole record as JSON (or
// a short summary); many files, or directories of them, are parsed on several
// threads and printed as JSON Lines (or a table), in input order.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "batch_output.h"
#include "batch_run.h"
#include "batch_stats.h"
#include "beatmap_json.h"
#include "beatmap_summary.h"
#include "bounded_input.h"
#include "cli_args.h"
#include "dump_options.h"
#include "input_list.h"
#include "progress_line.h"
#include "terminal_text.h"
#include "zembra_host.hpp"

namespace {

using zembra_dump::Options;

// One file, printed as it always was: the indented JSON of the record, or
// the short summary, which ends with the engine library that served;
// --stats adds the totals (after a summary on stdout, else on stderr).
// With --headerless skip a file without the format's header line prints
// nothing but a note on stderr.
int run_single(const zembra::Engine& engine, const Options& options, const std::string& path,
               std::chrono::steady_clock::time_point start) {
    const zembra::Result result = zembra_tools::parse_bounded(engine, path, options.sections, options.max_input);
    if (options.headerless == zembra_dump::HeaderlessFiles::skip && !result.has_format_header()) {
        std::fprintf(stderr, "zembra-dump: %s has no format header line: left out (--headerless skip)\n",
                     zembra_tools::terminal_text(zembra_tools::input_name(path)).c_str());
        return 0;
    }
    errno = 0;
    bool ok = true;
    const std::string variant = engine.variant();
    if (options.summary) {
        ok = zembra_tools::write_beatmap_summary(stdout, result.map(), result.has_format_header()) &&
             std::fprintf(stdout, "engine library   %s\n", variant.c_str()) > 0;
    } else {
        ok = zembra_tools::write_beatmap_json(stdout, result);
    }
    bool stats_ok = true;
    if (ok && options.stats) {
        zembra_dump::BatchStats stats;
        stats.add(zembra_dump::figures_of(result, true));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!options.summary) std::clearerr(stderr);
        stats.write(options.summary ? stdout : stderr, seconds, options.summary ? nullptr : variant.c_str());
        // Totals that did not reach stderr are a failed output too.
        if (!options.summary) stats_ok = std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
    }
    if (ok) ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!ok) {
        zembra_dump::report_output_error(errno);
        return 1;
    }
    return stats_ok ? 0 : 1;
}

// Directories and name filters that gave not one file: said on stderr, as
// nothing was read.
int report_no_files(const Options& options) {
    std::fprintf(stderr, "zembra-dump: no file to read in the %s given%s\n",
                 options.inputs.size() == 1 ? "directory" : "directories",
                 options.name_patterns.empty() ? "" : " matches --name");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
#if defined(_WIN32)
    // Byte-identical output on every platform: no "\n" to "\r\n" rewriting;
    // and standard input read as the bytes it holds, CRs included.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    zembra_tools::treat_closed_pipes_as_write_errors();

    zembra_dump::CommandLine command = zembra_dump::parse_command_line(argc, argv);
    if (!command.run) {
        return std::fflush(stdout) == 0 ? command.exit_status : 1;
    }
    Options& options = command.options;
    if (!zembra_dump::is_terminal(stdout)) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }

    // The file being read when a failure leaves a batch or a single file,
    // for a message that names it ("" before any is).
    std::string reading;
    try {
        if (options.inputs.size() == 1 && !options.jsonl && zembra_tools::is_single_file_input(options.inputs[0])) {
            const zembra::Engine engine = zembra::Engine::load(options.library);
            reading = options.inputs[0];
            return run_single(engine, options, options.inputs[0], start);
        }
        // The engine outlives the runner, whose threads parse through it; the
        // threads start first, so that they are running (and have warmed
        // what they keep) by the time the work is known.
        std::optional<zembra::Engine> engine;
        zembra_dump::BatchRunner runner(options);
        engine.emplace(zembra::Engine::load(options.library));
        runner.engine_loaded(*engine);
        const auto files = zembra_tools::list_inputs(options.inputs, options.name_patterns);
        if (files.empty()) return report_no_files(options);
        return runner.run(*engine, files, start);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zembra-dump: out of memory%s%s\n", reading.empty() ? "" : " while reading ",
                     zembra_tools::terminal_text(zembra_tools::input_name(reading)).c_str());
        return 1;
    } catch (const std::exception& e) {
        const std::string name = zembra_tools::input_name(reading);
        const std::string what = e.what();
        // The helper's messages name the file already.
        const bool named = reading.empty() || what.find(name) != std::string::npos;
        const std::string message = named ? what : name + ": " + what;
        std::fprintf(stderr, "zembra-dump: %s\n", zembra_tools::terminal_text(message).c_str());
        return 1;
    }
}
