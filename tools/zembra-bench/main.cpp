// zembra-bench: parse a corpus held in memory through the engine library's
// export, repeatedly, and report throughput and per-line cost for the whole
// file and for each section kind, beside the speed of merely finding the
// line ends in the same bytes.
//
// Every figure is the best of several rounds: a round's time can only grow
// through interference (other processes, frequency changes, page faults),
// so the fastest round is the closest to what the code costs.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zembra_host.hpp"
#include "beatmap_generator.h"
#include "bench_chart.h"
#include "bench_corpus.h"
#include "cli_args.h"
#include "svg_document.h"

namespace {

using zembra_tools::CorpusFile;
using zembra_tools::CorpusTotals;
using zembra_tools::kSectionSlots;

constexpr const char* kTool = "zembra-bench";

constexpr const char* kUsage =
    "usage: zembra-bench [options] [PATH...]\n"
    "  PATH            a beatmap file, or a directory whose files are all read\n"
    "  --list FILE     also read the paths listed in FILE, one per line\n"
    "  (no PATH, no --list: a corpus is generated in memory, see --generate)\n"
    "  --generate N    files to generate when no corpus is given (default 32)\n"
    "  --seed S        seed of the generated corpus (default 1)\n"
    "  --size BYTES    approximate size of each generated file, k or m suffix\n"
    "                  allowed (default 65536)\n"
    "  --library PATH  engine library to measure; give it again to compare several\n"
    "                  (default: the one the host helper chooses for this processor)\n"
    "  --compare       measure the AVX2 and the baseline library beside the helper\n"
    "                  (the baseline one alone on a processor without AVX2)\n"
    "  -j N            parse on N threads at once, each with its own records\n"
    "  --rounds N      rounds per figure, the best is reported (default 5)\n"
    "  --min-time SEC  shortest round; the corpus is parsed as often as it takes\n"
    "                  (default 0.1)\n"
    "  --svg FILE      also draw the figures as a bar chart (SVG) into FILE\n"
    "  --strict        exit with status 1 when a library rejects any line\n";

int fail(const std::string& message) { return zembra_tools::fail(kTool, message); }

struct Options {
    std::vector<std::string> libraries;
    std::vector<std::string> paths, lists;
    uint64_t generate = 32, seed = 1, size = zembra_tools::kDefaultCorpusFileSize;
    bool compare = false;
    uint64_t threads = 1;
    uint64_t rounds = 5;
    double min_time = 0.1;
    bool strict = false;
    std::string svg;  // where to draw the chart; empty: no chart
};

// Runs `work(thread, passes)` on every thread at once and returns the best
// seconds per pass over the rounds. The first, untimed call warms caches and
// pages and tells how many passes fill the shortest round.
template <typename Work>
double measure(const Options& opt, Work&& work) {
    using Clock = std::chrono::steady_clock;
    auto run = [&](uint64_t passes) {
        const auto start = Clock::now();
        if (opt.threads == 1) {
            work(0, passes);
        } else {
            std::vector<std::thread> pool;
            for (uint64_t t = 0; t < opt.threads; ++t) pool.emplace_back(work, t, passes);
            for (std::thread& th : pool) th.join();
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        return s > 1e-9 ? s : 1e-9;
    };
    const double first = run(1);
    const uint64_t passes =
        first >= opt.min_time ? 1 : static_cast<uint64_t>(opt.min_time / first) + 1;
    double best = first;
    for (uint64_t r = 0; r < opt.rounds; ++r) best = std::min(best, run(passes) / static_cast<double>(passes));
    return best;
}

// One thread's records: arrays sized once for the largest needs of any file
// of the corpus, and the prepared record that every parse starts from, so a
// parse costs the engine's work and a 560-byte copy, never an allocation.
struct alignas(64) ThreadRecords {  // apart from its neighbours' cache lines
    explicit ThreadRecords(const ZembraCapacities& capacities) : record(capacities), initial(record.map()) {}
    zembra::Record record;
    zembra::Beatmap initial;
};

ZembraCapacities corpus_capacities(const std::vector<CorpusFile>& files) {
    ZembraCapacities fit{};
    for (const CorpusFile& f : files) {
        fit = zembra::max_capacities(fit, zembra::size_arrays({f.bytes.data(), f.bytes.size()}));
    }
    return fit;
}

struct Row {
    uint32_t id;  // 0 stands for the whole file here
    uint64_t bytes;
    uint64_t lines;
};

std::vector<Row> report_rows(const CorpusTotals& totals) {
    std::vector<Row> rows{{0, totals.bytes, totals.lines}};
    for (uint32_t id = 1; id <= 8; ++id) {
        if (totals.section_lines[id] > 0) {
            rows.push_back({id, totals.section_bytes[id], totals.section_lines[id]});
        }
    }
    return rows;
}

std::string row_label(uint32_t id) {
    if (id == 0) return "whole file";
    std::string label = "[";
    label += zembra_tools::section_label(id);
    label += ']';
    return label;
}

double mb_per_s(uint64_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }
double ns_per_line(uint64_t lines, double seconds) {
    return lines == 0 ? 0.0 : seconds * 1e9 / static_cast<double>(lines);
}

// Counters of one whole-file parse of every file, summed.
struct ParseCounts {
    uint64_t fast = 0, general = 0, rejected = 0, skipped_events = 0;
    uint64_t hit_objects = 0, timing_points = 0;
};

// Returns -1 to go on, else the exit status (0 after --help).
int read_options(int argc, char** argv, Options* opt) {
    for (int32_t i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--compare") {
            opt->compare = true;
        } else if (arg == "--strict") {
            opt->strict = true;
        } else if (arg == "--library" && has_value) {
            opt->libraries.push_back(argv[++i]);
        } else if (arg == "--list" && has_value) {
            opt->lists.push_back(argv[++i]);
        } else if (arg == "--svg" && has_value) {
            opt->svg = argv[++i];
        } else if (arg == "--min-time" && has_value) {
            if (!zembra_tools::parse_double(argv[++i], 0.0, 3600.0, &opt->min_time)) return fail("bad --min-time");
        } else if (arg == "--size" && has_value) {
            if (!zembra_tools::parse_size(argv[++i], &opt->size)) return fail("bad number for " + arg);
        } else if ((arg == "-j" || arg == "--rounds" || arg == "--generate" || arg == "--seed") && has_value) {
            uint64_t v = 0;
            if (!zembra_tools::parse_u64(argv[++i], &v)) return fail("bad number for " + arg);
            if (arg == "-j") opt->threads = v;
            if (arg == "--rounds") opt->rounds = v;
            if (arg == "--generate") opt->generate = v;
            if (arg == "--seed") opt->seed = v;
        } else if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0) {
            if (!zembra_tools::parse_u64(arg.substr(2), &opt->threads)) return fail("bad number for -j");
        } else if (!arg.empty() && arg[0] == '-') {
            return zembra_tools::usage_error(kTool, kUsage, "unknown or incomplete option '" + arg + "'", 1);
        } else {
            opt->paths.push_back(arg);
        }
    }
    if (opt->threads < 1 || opt->threads > 256) return fail("-j takes 1 to 256");
    if (opt->rounds < 1) return fail("--rounds takes at least 1");
    if (opt->compare) {
        if (zembra_cpu_supports_avx2()) {
            opt->libraries.push_back(zembra::Engine::library_path(ZEMBRA_VARIANT_AVX2));
        } else {
            std::fprintf(stderr, "%s: this processor lacks AVX2: --compare measures the baseline library alone\n",
                         kTool);
        }
        opt->libraries.push_back(zembra::Engine::library_path(ZEMBRA_VARIANT_BASELINE));
    }
    if (opt->libraries.empty()) opt->libraries.push_back("");  // the helper's default
    return -1;
}

// The corpus, all in memory before anything is timed.
struct Corpus {
    std::vector<CorpusFile> files;
    std::string origin;  // how it was made, when generated
    CorpusTotals totals;
    std::vector<Row> rows;
};

bool load_corpus(const Options& opt, Corpus* corpus, std::string* error) {
    for (const std::string& p : opt.paths) {
        if (!zembra_tools::load_corpus_path(p, &corpus->files, error)) return false;
    }
    for (const std::string& l : opt.lists) {
        if (!zembra_tools::load_corpus_list(l, &corpus->files, error)) return false;
    }
    if (opt.paths.empty() && opt.lists.empty()) {
        for (uint64_t n = 1; n <= opt.generate; ++n) {
            CorpusFile f;
            f.name = zembra_tools::corpus_file_name(n);
            const std::string text = zembra_tools::generate_beatmap(opt.seed, n, opt.size);
            f.bytes.assign(text.begin(), text.end());
            zembra_tools::index_sections(&f);
            corpus->files.push_back(std::move(f));
        }
        corpus->origin = " (generated in memory: seed " + std::to_string(opt.seed) + ", about " +
                         std::to_string(opt.size) + " bytes per file)";
    }
    if (corpus->files.empty()) {
        *error = "the corpus is empty";
        return false;
    }
    corpus->totals = zembra_tools::total_corpus(corpus->files);
    corpus->rows = report_rows(corpus->totals);
    return true;
}

// Loads every library; each path in opt->libraries becomes the one loaded.
bool load_engines(Options* opt, std::vector<zembra::Engine>* loaded, std::string* error) {
    for (std::string& lib : opt->libraries) {
        try {
            loaded->push_back(zembra::Engine::load(lib));
        } catch (const zembra::Error& e) {
            *error = e.what();
            return false;
        }
        lib = loaded->back().path();
    }
    return true;
}

void print_preamble(const Options& opt, const Corpus& corpus) {
    std::printf("corpus: %zu files, %.2f MB, %" PRIu64 " lines%s\n", corpus.files.size(),
                static_cast<double>(corpus.totals.bytes) / 1e6,
                static_cast<uint64_t>(corpus.totals.lines), corpus.origin.c_str());
    std::printf("threads: %" PRIu64 " (each parses the whole corpus with its own records; figures are\n"
                "         the sum over threads), rounds: %" PRIu64 " (best reported), >= %.2f s per round\n",
                static_cast<uint64_t>(opt.threads),
                static_cast<uint64_t>(opt.rounds), opt.min_time);
    std::printf("A section's row parses with only that section requested (the engine skips\n"
                "the others) and divides that time by the section's own bytes and lines.\n\n");
}

// MB/s of the two line-end scans of one row.
struct LimitFigures {
    double memchr = 0;
    double sse2 = 0;
};

// The limit: finding every line end in the same bytes and doing nothing
// else. The line totals double as a check that nothing was skipped.
std::vector<LimitFigures> run_limit_rows(const Options& opt, const Corpus& corpus) {
    const double threads = static_cast<double>(opt.threads);
    std::vector<LimitFigures> figures;
    std::printf("line-end scan limit (same bytes, each line end found, nothing parsed)\n");
    std::printf("  %-16s %10s %9s %12s %9s %12s %9s\n", "part", "lines", "KB", "memchr MB/s",
                "ns/line", "sse2 MB/s", "ns/line");
    for (const Row& row : corpus.rows) {
        uint64_t check = 0;
        auto scan = [&](uint64_t (*count)(const char*, const char*)) {
            return measure(opt, [&](uint64_t thread, uint64_t passes) {
                uint64_t lines = 0;
                for (uint64_t pass = 0; pass < passes; ++pass) {
                    for (const CorpusFile& f : corpus.files) {
                        const char* base = f.bytes.data();
                        if (row.id == 0) {
                            lines += count(base, base + f.bytes.size());
                            continue;
                        }
                        for (const zembra_tools::SectionSpan& s : f.spans) {
                            if (s.id == row.id) lines += count(base + s.begin, base + s.begin + s.size);
                        }
                    }
                }
                if (thread == 0) check = lines / passes;
            });
        };
        LimitFigures limit;
        const double t_memchr = scan(zembra_tools::count_lines_memchr);
        const uint64_t memchr_lines = check;
        limit.memchr = mb_per_s(row.bytes, t_memchr) * threads;
        std::printf("  %-16s %10" PRIu64 " %9.1f %12.1f %9.2f", row_label(row.id).c_str(),
                    static_cast<uint64_t>(row.lines), static_cast<double>(row.bytes) / 1e3,
                    limit.memchr, ns_per_line(row.lines, t_memchr) / threads);
        const double t_sse2 = scan(zembra_tools::count_lines_sse2);
        limit.sse2 = mb_per_s(row.bytes, t_sse2) * threads;
        std::printf(" %12.1f %9.2f", limit.sse2, ns_per_line(row.lines, t_sse2) / threads);
        if (memchr_lines != row.lines) std::printf("  (memchr found %" PRIu64 " lines: lone CR ends)",
                                                   static_cast<uint64_t>(memchr_lines));
        std::printf("\n");
        figures.push_back(limit);
    }
    return figures;
}

// One untimed whole-file parse of each file, for the counters.
ParseCounts count_whole_parse(const zembra::EngineInterface* engine, const zembra::Beatmap& initial,
                              const std::vector<CorpusFile>& files) {
    ParseCounts c;
    for (const CorpusFile& f : files) {
        zembra::Beatmap map = initial;
        const zembra::StrView view{f.bytes.data(), f.bytes.size()};
        const zembra::SectionMask all = ZEMBRA_ALL_SECTIONS;
        engine->parse(&view, &map, &all);
        c.fast += map.FastObjectLines;
        c.general += map.GeneralObjectLines;
        c.rejected += map.RejectedLines;
        c.skipped_events += map.SkippedEventLines;
        c.hit_objects += map.HitObjects.count;
        c.timing_points += map.TimingPoints.count;
    }
    return c;
}

void print_counts(const ParseCounts& c) {
    const uint64_t routed = c.fast + c.general;
    if (routed > 0) {
        std::printf("  hit-object lines on the fast route: %.2f %% (%" PRIu64 " fast, %" PRIu64 " general)\n",
                    100.0 * static_cast<double>(c.fast) / static_cast<double>(routed),
                    static_cast<uint64_t>(c.fast),
                    static_cast<uint64_t>(c.general));
    } else {
        std::printf("  hit-object lines on the fast route: n/a (no hit-object line was read)\n");
    }
    std::printf("  whole-file parse: %" PRIu64 " hit objects, %" PRIu64 " timing points, %" PRIu64 " rejected lines, "
                "%" PRIu64 " skipped event lines\n",
                static_cast<uint64_t>(c.hit_objects),
                static_cast<uint64_t>(c.timing_points),
                static_cast<uint64_t>(c.rejected),
                static_cast<uint64_t>(c.skipped_events));
}

// Seconds per pass of parsing every file of the corpus with `mask` on
// opt.threads threads, each with its own records.
double time_parse(const Options& opt, const zembra::EngineInterface* engine, zembra::SectionMask mask,
                  const std::vector<CorpusFile>& files, std::vector<std::unique_ptr<ThreadRecords>>& records) {
    return measure(opt, [&](uint64_t thread, uint64_t passes) {
        ThreadRecords& r = *records[thread];
        for (uint64_t pass = 0; pass < passes; ++pass) {
            for (const CorpusFile& f : files) {
                r.record.map() = r.initial;
                const zembra::StrView view{f.bytes.data(), f.bytes.size()};
                engine->parse(&view, &r.record.map(), &mask);
            }
        }
    });
}

struct LibraryFigures {
    std::vector<double> mbps;  // per row
    ParseCounts counts;
};

LibraryFigures run_library_rows(const Options& opt, const Corpus& corpus, size_t index,
                                const zembra::Engine& loaded,
                                std::vector<std::unique_ptr<ThreadRecords>>& records) {
    const double threads = static_cast<double>(opt.threads);
    const zembra::EngineInterface* engine = loaded.interface_record();
    LibraryFigures figures;
    figures.counts = count_whole_parse(engine, records[0]->initial, corpus.files);
    std::printf("\nlibrary %zu: %s (%s)\n", index + 1, opt.libraries[index].c_str(), loaded.variant().c_str());
    std::printf("  %-16s %10s %9s %10s %10s %9s\n", "part", "lines", "KB", "MB/s", "Mlines/s",
                "ns/line");
    for (const Row& row : corpus.rows) {
        const zembra::SectionMask mask = row.id == 0 ? ZEMBRA_ALL_SECTIONS : ZEMBRA_SECTION_BIT(row.id);
        const double t = time_parse(opt, engine, mask, corpus.files, records);
        const double rate = mb_per_s(row.bytes, t) * threads;
        figures.mbps.push_back(rate);
        std::printf("  %-16s %10" PRIu64 " %9.1f %10.1f %10.2f %9.2f\n", row_label(row.id).c_str(),
                    static_cast<uint64_t>(row.lines),
                    static_cast<double>(row.bytes) / 1e3, rate,
                    static_cast<double>(row.lines) / t / 1e6 * threads,
                    ns_per_line(row.lines, t) / threads);
    }
    print_counts(figures.counts);
    return figures;
}

void print_comparison(const Corpus& corpus, const std::vector<LibraryFigures>& libraries) {
    if (libraries.size() < 2) return;
    std::printf("\nthroughput ratio, library 1 / library N\n  %-16s", "part");
    for (size_t e = 1; e < libraries.size(); ++e) std::printf("   1/%zu", e + 1);
    std::printf("\n");
    for (size_t r = 0; r < corpus.rows.size(); ++r) {
        std::printf("  %-16s", row_label(corpus.rows[r].id).c_str());
        for (size_t e = 1; e < libraries.size(); ++e) {
            std::printf(" %6.2fx", libraries[0].mbps[r] / libraries[e].mbps[r]);
        }
        std::printf("\n");
    }
}

// The host helper's sizing on one core, against library 1's whole-file
// parse on one core, and how much room its capacities give.
struct SizingFigures {
    double mbps = 0;
    double parse_mbps = 0;
    uint64_t capacity_bytes = 0;
    uint64_t written_bytes = 0;
};

// Bytes of the elements a parse wrote: the arrays' counts taken as capacities.
uint64_t written_bytes(const zembra::Beatmap& m) {
    const ZembraCapacities used{m.Breaks.count,  m.ComboColours.count, m.TimingPoints.count, m.HitObjects.count,
                                m.Sliders.count, m.PathSegments.count, m.PathPoints.count,   m.VelocityPresets.count};
    return zembra_capacity_bytes(&used);
}

SizingFigures run_sizing(const Options& opt, const Corpus& corpus, const zembra::EngineInterface* first,
                         std::vector<std::unique_ptr<ThreadRecords>>& records) {
    // One core, one round at a time, sizing and parsing in turn, so that a
    // change of load on the machine weighs on both alike.
    Options one_round = opt;
    one_round.threads = 1;
    one_round.rounds = 1;
    SizingFigures s;
    double t_size = INFINITY, t_parse = INFINITY;
    for (uint64_t r = 0; r < opt.rounds; ++r) {
        t_size = std::min(t_size, measure(one_round, [&](uint64_t, uint64_t passes) {
            ZembraCapacities c{};
            for (uint64_t pass = 0; pass < passes; ++pass) {
                for (const CorpusFile& f : corpus.files) {
                    zembra_size_arrays(f.bytes.data(), f.bytes.size(), ZEMBRA_ALL_SECTIONS, &c);
                }
            }
        }));
        t_parse = std::min(t_parse, time_parse(one_round, first, ZEMBRA_ALL_SECTIONS, corpus.files, records));
    }
    s.mbps = mb_per_s(corpus.totals.bytes, t_size);
    s.parse_mbps = mb_per_s(corpus.totals.bytes, t_parse);
    for (const CorpusFile& f : corpus.files) {
        const ZembraCapacities c = zembra::size_arrays({f.bytes.data(), f.bytes.size()});
        s.capacity_bytes += zembra_capacity_bytes(&c);
        zembra::Beatmap map = records[0]->initial;
        const zembra::StrView view{f.bytes.data(), f.bytes.size()};
        const zembra::SectionMask all = ZEMBRA_ALL_SECTIONS;
        first->parse(&view, &map, &all);
        s.written_bytes += written_bytes(map);
    }
    std::printf("\nsizing: zembra_size_arrays for a whole-file parse, one core\n");
    std::printf("  %-16s %10s %9s %10s %12s\n", "part", "lines", "KB", "MB/s", "x parse");
    std::printf("  %-16s %10" PRIu64 " %9.1f %10.1f %11.2fx\n", "whole file", static_cast<uint64_t>(corpus.totals.lines),
                static_cast<double>(corpus.totals.bytes) / 1e3, s.mbps, s.mbps / s.parse_mbps);
    std::printf("  (x parse: over library 1's whole-file parse, one core, timed in turn with it: %.1f MB/s)\n",
                s.parse_mbps);
    std::printf("  capacity bytes / written bytes: %.2f (%.2f MB of arrays for %.2f MB of elements)\n",
                s.written_bytes == 0 ? 0.0 : static_cast<double>(s.capacity_bytes) / static_cast<double>(s.written_bytes),
                static_cast<double>(s.capacity_bytes) / 1e6, static_cast<double>(s.written_bytes) / 1e6);
    return s;
}

std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_chart(const Options& opt, const Corpus& corpus, const std::vector<LimitFigures>& limits,
                 const std::vector<LibraryFigures>& libraries, const SizingFigures& sizing, std::string* error) {
    zembra_tools::BenchChart chart;
    char subtitle[256];
    std::snprintf(subtitle, sizeof subtitle,
                  "%zu files, %.2f MB; %" PRIu64 " thread(s), best of %" PRIu64
                  " rounds; a section's bars: that section alone requested, over its own bytes",
                  corpus.files.size(), static_cast<double>(corpus.totals.bytes) / 1e6,
                  static_cast<uint64_t>(opt.threads), static_cast<uint64_t>(opt.rounds));
    chart.title = "Parse throughput per section, beside the line-end limit";
    chart.subtitle = subtitle;
    for (const Row& row : corpus.rows) chart.groups.push_back(row_label(row.id));
    const size_t groups = corpus.rows.size();
    chart.series = {"limit: every line end found with memchr", "limit: every line end found with SSE2 compares"};
    chart.mb_per_s.assign(2, std::vector<double>(groups, NAN));
    for (size_t r = 0; r < groups; ++r) {
        chart.mb_per_s[0][r] = limits[r].memchr;
        chart.mb_per_s[1][r] = limits[r].sse2;
    }
    for (size_t e = 0; e < libraries.size(); ++e) {
        chart.series.push_back("library " + std::to_string(e + 1) + ": " + file_name(opt.libraries[e]));
        chart.mb_per_s.push_back(libraries[e].mbps);
    }
    chart.series.push_back("sizing (zembra_size_arrays), one core: whole file only");
    chart.mb_per_s.emplace_back(groups, NAN);
    chart.mb_per_s.back()[0] = sizing.mbps;
    return zembra_tools::write_output(opt.svg, zembra_tools::draw_bench_chart(chart), error);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    const int status = read_options(argc, argv, &opt);
    if (status >= 0) return status;

    Corpus corpus;
    std::vector<zembra::Engine> loaded;
    std::string error;
    if (!load_corpus(opt, &corpus, &error) || !load_engines(&opt, &loaded, &error)) return fail(error);

    print_preamble(opt, corpus);
    const std::vector<LimitFigures> limits = run_limit_rows(opt, corpus);

    // Each thread's records, sized once for every file.
    const ZembraCapacities capacities = corpus_capacities(corpus.files);
    std::vector<std::unique_ptr<ThreadRecords>> records;
    for (uint64_t t = 0; t < opt.threads; ++t) records.push_back(std::make_unique<ThreadRecords>(capacities));

    std::vector<LibraryFigures> libraries;
    for (size_t e = 0; e < loaded.size(); ++e) {
        libraries.push_back(run_library_rows(opt, corpus, e, loaded[e], records));
    }
    print_comparison(corpus, libraries);
    const SizingFigures sizing = run_sizing(opt, corpus, loaded[0].interface_record(), records);

    if (!opt.svg.empty() && !write_chart(opt, corpus, limits, libraries, sizing, &error)) return fail(error);
    if (opt.strict) {
        for (size_t e = 0; e < libraries.size(); ++e) {
            if (libraries[e].counts.rejected != 0) {
                return fail(opt.libraries[e] + " rejected " + std::to_string(libraries[e].counts.rejected) +
                            " lines of the corpus");
            }
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
