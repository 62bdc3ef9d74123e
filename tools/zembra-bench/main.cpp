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
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zembra_host.hpp"
#include "beatmap_generator.h"
#include "bench_corpus.h"

namespace {

using zembra_tools::CorpusFile;
using zembra_tools::CorpusTotals;
using zembra_tools::kSectionSlots;

void print_usage(std::FILE* out) {
    std::fputs(
        "usage: zembra-bench [options] [PATH...]\n"
        "  PATH            a beatmap file, or a directory whose files are all read\n"
        "  --list FILE     also read the paths listed in FILE, one per line\n"
        "  (no PATH, no --list: a corpus is generated in memory, see --generate)\n"
        "  --generate N    files to generate when no corpus is given (default 32)\n"
        "  --seed S        seed of the generated corpus (default 1)\n"
        "  --size BYTES    approximate size of each generated file (default 65536)\n"
        "  --library PATH  engine library to measure; give it again to compare several\n"
        "                  (default: libzembra_engine_avx2 beside this tool)\n"
        "  --compare       measure the fast and the scalar library beside this tool\n"
        "  -j N            parse on N threads at once, each with its own records\n"
        "  --rounds N      rounds per figure, the best is reported (default 5)\n"
        "  --min-time SEC  shortest round; the corpus is parsed as often as it takes\n"
        "                  (default 0.1)\n"
        "  --strict        exit with status 1 when a library rejects any line\n",
        out);
}

int32_t fail(const std::string& message) {
    std::fprintf(stderr, "zembra-bench: %s\n", message.c_str());
    return 1;
}

bool parse_u64(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 18) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = v;
    return true;
}

bool parse_seconds(const std::string& text, double* out) {
    char* stop = nullptr;
    const double v = std::strtod(text.c_str(), &stop);
    if (text.empty() || *stop != '\0' || !(v >= 0.0) || v > 3600.0) return false;
    *out = v;
    return true;
}

// The scalar library beside the fast one: the same name with "avx2" replaced.
std::string scalar_library_beside(const std::string& fast) {
    std::string path = fast;
    const size_t at = path.rfind("avx2");
    if (at != std::string::npos) path.replace(at, 4, "scalar");
    return path;
}

struct Options {
    std::vector<std::string> libraries;
    uint64_t threads = 1;
    uint64_t rounds = 5;
    double min_time = 0.1;
    bool strict = false;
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
    Beatmap initial;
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

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> paths, lists;
    uint64_t generate = 32, seed = 1, size = zembra_tools::kDefaultCorpusFileSize;
    bool compare = false;

    for (int32_t i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            return 0;
        } else if (arg == "--compare") {
            compare = true;
        } else if (arg == "--strict") {
            opt.strict = true;
        } else if (arg == "--library" && has_value) {
            opt.libraries.push_back(argv[++i]);
        } else if (arg == "--list" && has_value) {
            lists.push_back(argv[++i]);
        } else if (arg == "--min-time" && has_value) {
            if (!parse_seconds(argv[++i], &opt.min_time)) return fail("bad --min-time");
        } else if ((arg == "-j" || arg == "--rounds" || arg == "--generate" || arg == "--seed" ||
                    arg == "--size") &&
                   has_value) {
            uint64_t v = 0;
            if (!parse_u64(argv[++i], &v)) return fail("bad number for " + arg);
            if (arg == "-j") opt.threads = v;
            if (arg == "--rounds") opt.rounds = v;
            if (arg == "--generate") generate = v;
            if (arg == "--seed") seed = v;
            if (arg == "--size") size = v;
        } else if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0) {
            if (!parse_u64(arg.substr(2), &opt.threads)) return fail("bad number for -j");
        } else if (!arg.empty() && arg[0] == '-') {
            print_usage(stderr);
            return fail("unknown or incomplete option '" + arg + "'");
        } else {
            paths.push_back(arg);
        }
    }
    if (opt.threads < 1 || opt.threads > 256) return fail("-j takes 1 to 256");
    if (opt.rounds < 1) return fail("--rounds takes at least 1");
    if (compare) {
        char fast_path[4096];
        zembra_default_library_path(fast_path, sizeof fast_path);
        const std::string fast = fast_path;
        opt.libraries.push_back(fast);
        opt.libraries.push_back(scalar_library_beside(fast));
    }
    if (opt.libraries.empty()) opt.libraries.push_back("");  // the helper's default

    // The corpus, all in memory before anything is timed.
    std::vector<CorpusFile> files;
    std::string error;
    std::string origin;
    for (const std::string& p : paths) {
        if (!zembra_tools::load_corpus_path(p, &files, &error)) return fail(error);
    }
    for (const std::string& l : lists) {
        if (!zembra_tools::load_corpus_list(l, &files, &error)) return fail(error);
    }
    if (paths.empty() && lists.empty()) {
        for (uint64_t n = 1; n <= generate; ++n) {
            CorpusFile f;
            f.name = zembra_tools::corpus_file_name(n);
            const std::string text = zembra_tools::generate_beatmap(seed, n, size);
            f.bytes.assign(text.begin(), text.end());
            zembra_tools::index_sections(&f);
            files.push_back(std::move(f));
        }
        origin = " (generated in memory: seed " + std::to_string(seed) + ", about " +
                 std::to_string(size) + " bytes per file)";
    }
    if (files.empty()) return fail("the corpus is empty");
    const CorpusTotals totals = zembra_tools::total_corpus(files);
    const std::vector<Row> rows = report_rows(totals);

    std::vector<zembra::Engine> loaded;
    std::vector<const EngineInterface*> engines;
    for (std::string& lib : opt.libraries) {
        try {
            loaded.push_back(zembra::Engine::load(lib));
        } catch (const zembra::Error& e) {
            return fail(e.what());
        }
        engines.push_back(loaded.back().interface_record());
        lib = loaded.back().path();
    }

    std::printf("corpus: %zu files, %.2f MB, %" PRIu64 " lines%s\n", files.size(),
                static_cast<double>(totals.bytes) / 1e6,
                static_cast<uint64_t>(totals.lines), origin.c_str());
    std::printf("threads: %" PRIu64 " (each parses the whole corpus with its own records; figures are\n"
                "         the sum over threads), rounds: %" PRIu64 " (best reported), >= %.2f s per round\n",
                static_cast<uint64_t>(opt.threads),
                static_cast<uint64_t>(opt.rounds), opt.min_time);
    std::printf("A section's row parses with only that section requested (the engine skips\n"
                "the others) and divides that time by the section's own bytes and lines.\n\n");

    const double threads = static_cast<double>(opt.threads);

    // The limit: finding every line end in the same bytes and doing nothing
    // else. The line totals double as a check that nothing was skipped.
    const bool avx2 = zembra_tools::cpu_has_avx2();
    std::printf("line-end scan limit (same bytes, each line end found, nothing parsed)\n");
    std::printf("  %-16s %10s %9s %12s %9s %12s %9s\n", "part", "lines", "KB", "memchr MB/s",
                "ns/line", "avx2 MB/s", "ns/line");
    for (const Row& row : rows) {
        uint64_t check = 0;
        auto scan = [&](uint64_t (*count)(const char*, const char*)) {
            return measure(opt, [&](uint64_t thread, uint64_t passes) {
                uint64_t lines = 0;
                for (uint64_t pass = 0; pass < passes; ++pass) {
                    for (const CorpusFile& f : files) {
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
        const double t_memchr = scan(zembra_tools::count_lines_memchr);
        const uint64_t memchr_lines = check;
        std::printf("  %-16s %10" PRIu64 " %9.1f %12.1f %9.2f", row_label(row.id).c_str(),
                    static_cast<uint64_t>(row.lines), static_cast<double>(row.bytes) / 1e3,
                    mb_per_s(row.bytes, t_memchr) * threads, ns_per_line(row.lines, t_memchr) / threads);
        if (avx2) {
            const double t_avx2 = scan(zembra_tools::count_lines_avx2);
            std::printf(" %12.1f %9.2f", mb_per_s(row.bytes, t_avx2) * threads,
                        ns_per_line(row.lines, t_avx2) / threads);
        } else {
            std::printf(" %12s %9s", "n/a", "n/a");
        }
        if (memchr_lines != row.lines) std::printf("  (memchr found %" PRIu64 " lines: lone CR ends)",
                                                   static_cast<uint64_t>(memchr_lines));
        std::printf("\n");
    }

    // Each thread's records, sized once for every file.
    const ZembraCapacities capacities = corpus_capacities(files);
    std::vector<std::unique_ptr<ThreadRecords>> records;
    for (uint64_t t = 0; t < opt.threads; ++t) records.push_back(std::make_unique<ThreadRecords>(capacities));

    std::vector<std::vector<double>> mbps(engines.size());
    std::vector<ParseCounts> counts(engines.size());
    for (size_t e = 0; e < engines.size(); ++e) {
        const EngineInterface* engine = engines[e];

        // One untimed whole-file parse of each file for the counters.
        ParseCounts& c = counts[e];
        for (const CorpusFile& f : files) {
            Beatmap map = records[0]->initial;
            const StrView view{f.bytes.data(), f.bytes.size()};
            const SectionMask all = ZEMBRA_ALL_SECTIONS;
            engine->parse(&view, &map, &all);
            c.fast += map.FastObjectLines;
            c.general += map.GeneralObjectLines;
            c.rejected += map.RejectedLines;
            c.skipped_events += map.SkippedEventLines;
            c.hit_objects += map.HitObjects.count;
            c.timing_points += map.TimingPoints.count;
        }

        std::printf("\nlibrary %zu: %s\n", e + 1, opt.libraries[e].c_str());
        std::printf("  %-16s %10s %9s %10s %10s %9s\n", "part", "lines", "KB", "MB/s", "Mlines/s",
                    "ns/line");
        for (const Row& row : rows) {
            const SectionMask mask = row.id == 0 ? ZEMBRA_ALL_SECTIONS : ZEMBRA_SECTION_BIT(row.id);
            const double t = measure(opt, [&](uint64_t thread, uint64_t passes) {
                ThreadRecords& r = *records[thread];
                for (uint64_t pass = 0; pass < passes; ++pass) {
                    for (const CorpusFile& f : files) {
                        r.record.map() = r.initial;
                        const StrView view{f.bytes.data(), f.bytes.size()};
                        engine->parse(&view, &r.record.map(), &mask);
                    }
                }
            });
            const double rate = mb_per_s(row.bytes, t) * threads;
            mbps[e].push_back(rate);
            std::printf("  %-16s %10" PRIu64 " %9.1f %10.1f %10.2f %9.2f\n", row_label(row.id).c_str(),
                        static_cast<uint64_t>(row.lines),
                        static_cast<double>(row.bytes) / 1e3, rate,
                        static_cast<double>(row.lines) / t / 1e6 * threads,
                        ns_per_line(row.lines, t) / threads);
        }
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

    if (engines.size() > 1) {
        std::printf("\nthroughput ratio, library 1 / library N\n  %-16s", "part");
        for (size_t e = 1; e < engines.size(); ++e) std::printf("   1/%zu", e + 1);
        std::printf("\n");
        for (size_t r = 0; r < rows.size(); ++r) {
            std::printf("  %-16s", row_label(rows[r].id).c_str());
            for (size_t e = 1; e < engines.size(); ++e) std::printf(" %6.2fx", mbps[0][r] / mbps[e][r]);
            std::printf("\n");
        }
    }

    if (opt.strict) {
        for (size_t e = 0; e < engines.size(); ++e) {
            if (counts[e].rejected != 0) {
                return fail(opt.libraries[e] + " rejected " + std::to_string(counts[e].rejected) +
                            " lines of the corpus");
            }
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
