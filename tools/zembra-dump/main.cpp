// zembra-dump: parse beatmap files through the engine library, as a host
// does, and print what it read. One file prints the whole record as JSON (or
// a short summary); many files, or directories of them, are parsed on several
// threads and printed as JSON Lines (or a table), in input order.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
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
int run_single(const zembra::Engine& engine, const Options& options, const std::string& path,
               std::chrono::steady_clock::time_point start) {
    const zembra::Result result = engine.parse_file(path, options.sections);
    errno = 0;
    bool ok = true;
    const std::string variant = engine.variant();
    if (options.summary) {
        ok = zembra_tools::write_beatmap_summary(stdout, result.map(), result.has_format_header()) &&
             std::fprintf(stdout, "engine library   %s\n", variant.c_str()) > 0;
    } else {
        ok = zembra_tools::write_beatmap_json(stdout, result);
    }
    if (ok && options.stats) {
        zembra_dump::BatchStats stats;
        stats.add(zembra_dump::figures_of(result, true));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stats.write(options.summary ? stdout : stderr, seconds, options.summary ? nullptr : variant.c_str());
    }
    if (ok) ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!ok) {
        zembra_dump::report_output_error(errno);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
#if defined(_WIN32)
    // Byte-identical output on every platform: no "\n" to "\r\n" rewriting;
    // and standard input read as the bytes it holds, CRs included.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#else
    // A closed pipe shows up as a failed write, which ends the tool with
    // status 1, rather than as a signal that kills it mid-batch.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    zembra_dump::CommandLine command = zembra_dump::parse_command_line(argc, argv);
    if (!command.run) {
        return std::fflush(stdout) == 0 ? command.exit_status : 1;
    }
    Options& options = command.options;
    if (options.inputs.empty()) options.inputs.push_back(ZEMBRA_EXAMPLE_FILE);
    if (!zembra_dump::is_terminal(stdout)) {
        static char buffer[1 << 16];
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }

    try {
        if (options.inputs.size() == 1 && !options.jsonl && zembra_dump::is_single_file_input(options.inputs[0])) {
            const zembra::Engine engine = zembra::Engine::load(options.library);
            return run_single(engine, options, options.inputs[0], start);
        }
        zembra_dump::BatchRunner runner(options);
        const zembra::Engine engine = zembra::Engine::load(options.library);
        const auto files = zembra_dump::list_inputs(options.inputs, options.name_patterns);
        return runner.run(engine, files, start);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zembra-dump: %s\n", zembra_tools::terminal_text(e.what()).c_str());
        return 1;
    }
}
