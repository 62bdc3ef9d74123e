// zembra-bench: parse a corpus held in memory through the engine library's
// export, repeatedly, and report throughput and per-line cost for the whole
// file and for each section kind, beside the speed of merely finding the
// line ends in the same bytes and of a plain std::from_chars parser of the
// same files (bench/reference_parser), and the host helper's sizing.
//
// bench_options: the command line; bench_corpus: the files in memory and the
// parts measured; bench_measure: the timing harness and the experiments;
// bench_report: the tables on stdout; bench_chart: the SVG chart.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "bench_chart.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "bench_options.h"
#include "bench_report.h"
#include "cli_args.h"
#include "svg_document.h"
#include "zembra_host.hpp"

namespace {

using namespace zembra_bench;

constexpr const char* kTool = "zembra-bench";

int fail(const std::string& message) { return zembra_tools::fail(kTool, message); }

// Cuts after the last slash or backslash, so "build/engine.so" becomes "engine.so" and a path with
// neither stays whole.
std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything here is matched by position: limits and each inner list of parse_mb_per_s follow
// corpus.rows, and the outer list follows opt.libraries. A row or library skipped in one of them
// would put bars under the wrong label.
BenchChart make_chart(const Options& opt, const Corpus& corpus, const std::vector<LimitFigures>& limits,
                      const std::vector<std::vector<double>>& parse_mb_per_s, const SizingFigures& sizing) {
    BenchChart chart;
    // snprintf cuts a longer text to fit this buffer and still ends it with a null.
    char subtitle[256];
    std::snprintf(subtitle, sizeof subtitle,
                  "%zu files, %.2f MB; %llu thread(s), best of %llu rounds; a section's bars: that section alone "
                  "requested, over its own bytes",
                  corpus.files.size(), static_cast<double>(corpus.totals.bytes) / 1e6,
                  static_cast<unsigned long long>(opt.threads), static_cast<unsigned long long>(opt.rounds));
    chart.title = "Parse throughput per section, beside the line-end limit";
    chart.subtitle = subtitle;
    for (const Row& row : corpus.rows) chart.groups.push_back(row_label(row.id));
    // The flag is true for the two scan limits and false for the library series added below.
    BarSeries memchr{"limit: every line end found with memchr", {}, true};
    BarSeries sse2{"limit: every line end found with SSE2 compares", {}, true};
    for (const LimitFigures& l : limits) {
        memchr.mb_per_s.push_back(l.memchr);
        sse2.mb_per_s.push_back(l.sse2);
    }
    chart.series = {memchr, sse2};
    for (size_t e = 0; e < parse_mb_per_s.size(); ++e) {
        chart.series.push_back({"library " + std::to_string(e + 1) + ": " + file_name(opt.libraries[e]), parse_mb_per_s[e], false});
    }
    chart.sizing_mb_per_s = sizing.mbps;
    chart.one_core_parse_mb_per_s = sizing.parse_mbps;
    chart.one_core_parse_label = "library 1";
    return chart;
}

// Takes the options by non-const reference because the library paths are rewritten once loaded.
// All libraries are loaded before the first measurement, so one that fails to load ends the run
// before any time is spent on timing.
int run(Options& opt) {
    Corpus corpus;
    std::string error;
    if (!load_corpus(opt, &corpus, &error)) return fail(error);
    std::vector<zembra::Engine> loaded;
    for (std::string& lib : opt.libraries) {
        loaded.push_back(zembra::Engine::load(lib));
        // An empty entry stands for the helper's choice. Storing the engine's own path lets the
        // tables, the chart and the strict messages name the library in use.
        lib = loaded.back().path();
    }

    print_preamble(opt, corpus);
    print_limit_header();
    std::vector<LimitFigures> limits;
    for (const Row& row : corpus.rows) {
        limits.push_back(measure_limit(opt, corpus, row));
        print_limit_row(row, limits.back());
    }

    // records[0] is used below, which relies on read_options having refused zero threads.
    std::vector<std::unique_ptr<ThreadRecords>> records = make_thread_records(opt, corpus);
    std::vector<std::vector<double>> parse_mb_per_s;
    std::vector<ParseCounts> counts;
    for (size_t e = 0; e < loaded.size(); ++e) {
        const zembra::EngineInterface* engine = loaded[e].interface_record();
        // A separate, untimed pass gathers the counters. Its rejected count also decides the
        // outcome of --strict at the end.
        counts.push_back(count_whole_parse(engine, records[0]->initial, corpus.files));
        print_library_header(e, opt.libraries[e], loaded[e].variant());
        parse_mb_per_s.emplace_back();
        for (const Row& row : corpus.rows) {
            const ParseFigures parse = measure_parse(opt, engine, corpus, row, records);
            parse_mb_per_s.back().push_back(parse.mb_per_s);
            print_parse_row(row, parse);
        }
        print_counts(counts.back());
    }
    // These pointers are collected after the loading loop, when the vector of engines no longer
    // grows and cannot move its elements.
    std::vector<const zembra::EngineInterface*> engines;
    for (const zembra::Engine& e : loaded) engines.push_back(e.interface_record());
    // The whole file is the first row, as it is the first limit.
    print_whole_file(corpus.rows[0], measure_whole_file(opt, corpus, engines, records));
    print_comparison(corpus, parse_mb_per_s);
    const SizingFigures sizing = measure_sizing(opt, corpus, loaded[0].interface_record(), records);
    print_sizing(corpus, sizing);

    if (!opt.svg.empty()) {
        // An empty error text after a failed write means there is nothing to print, and the run
        // just ends with status 1.
        if (!zembra_tools::write_output(opt.svg, draw_bench_chart(make_chart(opt, corpus, limits, parse_mb_per_s, sizing)),
                                        &error)) {
            return error.empty() ? 1 : fail(error);
        }
    }
    // Printed text can sit in the buffer until now, so a full disk may show up only at this flush.
    // A reader that closed the pipe gets status 1 without a message.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return errno == EPIPE ? 1 : fail(std::string("cannot write to stdout: ") + std::strerror(errno));
    }
    // A skipped input makes the status 1 even without --strict, although the figures for the rest
    // were printed.
    int status = corpus.skipped ? 1 : 0;
    if (opt.strict) {
        // The loop doesn't stop at the first failure, so every library that rejected lines is
        // named.
        for (size_t e = 0; e < counts.size(); ++e) {
            if (counts[e].rejected != 0) {
                status = fail(opt.libraries[e] + " rejected " + std::to_string(counts[e].rejected) + " lines of the corpus");
            }
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    zembra_tools::treat_closed_pipes_as_write_errors();
    Options opt;
    const int status = read_options(argc, argv, &opt);
    // Any status from 0 up ends the program here. The flush makes --help report 1 when its text
    // could not be written.
    if (status >= 0) return std::fflush(stdout) == 0 ? status : 1;
    try {
        return run(opt);
    } catch (const zembra::Error& e) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one to give its own message.
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
