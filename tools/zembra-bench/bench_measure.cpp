/*
 * Times line scanning, parsing and array sizing over the in-memory corpus and turns seconds into
 * rates. Each timing goes through measure, which picks the number of passes and keeps the best
 * round. Every thread works through the whole corpus by itself, so rates are multiplied by the
 * thread count and times per line divided by it. make_thread_records has to run before the parse
 * timings, which take one record per thread from it. Counts that need no timing are gathered in
 * separate passes.
 */
#include "bench_measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "line_end_scan.h"
#include "reference_parser.h"

namespace zembra_bench {

namespace {

// Runs `work(thread, passes)` on every thread at once and returns the best
// seconds per pass over the rounds. The first, untimed call warms caches and
// pages and tells how many passes fill the shortest round.
template <typename Work>
double measure(const Options& opt, Work&& work) {
    using Clock = std::chrono::steady_clock;
    // Starting and joining the threads falls inside the timed span, which is one reason to have
    // enough passes per round. The callable is copied into each thread, but what it captured by
    // reference is shared.
    auto run = [&](uint64_t passes) {
        const auto start = Clock::now();
        // A single thread runs on the caller itself and pays nothing for starting one.
        if (opt.threads == 1) {
            work(0, passes);
        } else {
            std::vector<std::thread> pool;
            for (uint64_t t = 0; t < opt.threads; ++t) pool.emplace_back(work, t, passes);
            for (std::thread& th : pool) th.join();
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        // The floor keeps the divisions by this time finite when the clock sees no difference.
        return s > 1e-9 ? s : 1e-9;
    };
    const double first = run(1);
    // With a minimum of 1 s and a first pass of 0.3 s this gives 3 + 1 = 4 passes, about 1.2 s.
    // The added one makes up for the fraction cut off.
    const uint64_t passes =
        first >= opt.min_time ? 1 : static_cast<uint64_t>(opt.min_time / first) + 1;
    // The first pass also competes for the best time, so zero rounds still give a figure.
    double best = first;
    for (uint64_t r = 0; r < opt.rounds; ++r) best = std::min(best, run(passes) / static_cast<double>(passes));
    return best;
}

double mb_per_s(uint64_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }
double ns_per_line(uint64_t lines, double seconds) {
    return lines == 0 ? 0.0 : seconds * 1e9 / static_cast<double>(lines);
}

// Seconds per pass of parsing every file of the corpus with `mask` on
// opt.threads threads, each with its own records.
double time_parse(const Options& opt, const zembra::EngineInterface* engine, zembra::SectionMask mask,
                  const std::vector<CorpusFile>& files, std::vector<std::unique_ptr<ThreadRecords>>& records) {
    return measure(opt, [&](uint64_t thread, uint64_t passes) {
        // Needs at least opt.threads records. One record per thread means the parses share no
        // output and need no lock.
        ThreadRecords& r = *records[thread];
        for (uint64_t pass = 0; pass < passes; ++pass) {
            for (const CorpusFile& f : files) {
                // Puts back the starting state, so that no file sees the counts left by the one
                // before. This assignment is part of the time measured.
                r.record.map() = r.initial;
                const zembra::StrView view{f.bytes.data(), f.bytes.size()};
                engine->parse(&view, &r.record.map(), &mask);
            }
        }
    });
}

// Bytes of the elements a parse wrote: the arrays' counts taken as capacities.
uint64_t written_bytes(const zembra::Beatmap& m) {
    // The values are listed by position, so their order must follow the fields of
    // ZembraCapacities.
    const ZembraCapacities used{m.Breaks.count,  m.ComboColours.count, m.TimingPoints.count, m.HitObjects.count,
                                m.Sliders.count, m.PathSegments.count, m.PathPoints.count,   m.VelocityPresets.count};
    return zembra_capacity_bytes(&used);
}

}  // namespace

std::vector<std::unique_ptr<ThreadRecords>> make_thread_records(const Options& opt, const Corpus& corpus) {
    ZembraCapacities fit{};
    for (const CorpusFile& f : corpus.files) {
        // Folds the needs of all files into one set of capacities, so that a single record serves
        // the whole corpus and nothing has to be allocated while the clock runs.
        fit = zembra::max_capacities(fit, zembra::size_arrays({f.bytes.data(), f.bytes.size()}));
    }
    std::vector<std::unique_ptr<ThreadRecords>> records;
    for (uint64_t t = 0; t < opt.threads; ++t) records.push_back(std::make_unique<ThreadRecords>(fit));
    return records;
}

LimitFigures measure_limit(const Options& opt, const Corpus& corpus, const Row& row) {
    const double threads = static_cast<double>(opt.threads);
    uint64_t check = 0;
    // Takes the counting function as a parameter, so both scans run through the same loops and
    // differ only in that call.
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
                    // A section is scanned with one call per span, so the cost of starting a scan
                    // weighs more where spans are short.
                    for (const SectionSpan& s : f.spans) {
                        if (s.id == row.id) lines += count(base + s.begin, base + s.begin + s.size);
                    }
                }
            }
            // Only thread 0 writes, which avoids a race, and the threads are joined before check
            // is read. The passes all count the same bytes, so the division is exact.
            if (thread == 0) check = lines / passes;
        });
    };
    LimitFigures limit;
    const double t_memchr = scan(count_lines_memchr);
    // Has to be copied before the next scan, which overwrites check.
    limit.memchr_lines = check;
    // For 100 MB scanned in 0.05 s on 4 threads, one thread's rate is 2000 MB/s and the figure is
    // 8000 MB/s, since each thread scanned the full 100 MB.
    limit.memchr = mb_per_s(row.bytes, t_memchr) * threads;
    limit.memchr_ns_per_line = ns_per_line(row.lines, t_memchr) / threads;
    const double t_sse2 = scan(count_lines_sse2);
    limit.sse2 = mb_per_s(row.bytes, t_sse2) * threads;
    limit.sse2_ns_per_line = ns_per_line(row.lines, t_sse2) / threads;
    return limit;
}

ParseCounts count_whole_parse(const zembra::EngineInterface* engine, const zembra::Beatmap& initial,
                              const std::vector<CorpusFile>& files) {
    ParseCounts c;
    for (const CorpusFile& f : files) {
        // A fresh copy per file, so the counters added below belong to this file alone.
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

ParseFigures measure_parse(const Options& opt, const zembra::EngineInterface* engine, const Corpus& corpus,
                           const Row& row, std::vector<std::unique_ptr<ThreadRecords>>& records) {
    const double threads = static_cast<double>(opt.threads);
    // The engine is still given whole files. For a section row, the time spent getting past the
    // other sections is therefore charged to this section's bytes and lines.
    const zembra::SectionMask mask = row.id == 0 ? ZEMBRA_ALL_SECTIONS : ZEMBRA_SECTION_BIT(row.id);
    const double t = time_parse(opt, engine, mask, corpus.files, records);
    return {mb_per_s(row.bytes, t) * threads, static_cast<double>(row.lines) / t / 1e6 * threads,
            ns_per_line(row.lines, t) / threads};
}

// Takes one short measurement of each contender per round instead of finishing one before the
// next, so a slow spell of the machine is spread over all of them. The best time of each is kept
// across the rounds.
WholeFileFigures measure_whole_file(const Options& opt, const Corpus& corpus,
                                    const std::vector<const zembra::EngineInterface*>& engines,
                                    std::vector<std::unique_ptr<ThreadRecords>>& records) {
    Options one_round = opt;
    one_round.rounds = 1;
    // One result per thread; the untimed loop below borrows the first, so opt.threads must be at
    // least 1.
    std::vector<zembra_reference::ParsedMap> maps(opt.threads);
    std::vector<uint64_t> scanned(opt.threads);  // the scans' results, kept
    WholeFileFigures w;
    for (const CorpusFile& f : corpus.files) {
        zembra_reference::parse_map({f.bytes.data(), f.bytes.size()}, &maps[0]);
        // Read in an untimed pass of its own, so the count does not grow with the number of
        // passes.
        w.reference_unread_lines += maps[0].unread_lines;
    }
    double t_memchr = INFINITY, t_reference = INFINITY;
    std::vector<double> t_libraries(engines.size(), INFINITY);
    for (uint64_t r = 0; r < opt.rounds; ++r) {
        t_memchr = std::min(t_memchr, measure(one_round, [&](uint64_t thread, uint64_t passes) {
            uint64_t lines = 0;
            for (uint64_t pass = 0; pass < passes; ++pass) {
                for (const CorpusFile& f : corpus.files) {
                    lines += count_lines_memchr(f.bytes.data(), f.bytes.data() + f.bytes.size());
                }
            }
            // Each thread writes its own slot, so no lock is needed.
            scanned[thread] = lines;
        }));
        for (size_t e = 0; e < engines.size(); ++e) {
            const double t = time_parse(one_round, engines[e], ZEMBRA_ALL_SECTIONS, corpus.files, records);
            t_libraries[e] = std::min(t_libraries[e], t);
        }
        t_reference = std::min(t_reference, measure(one_round, [&](uint64_t thread, uint64_t passes) {
            zembra_reference::ParsedMap& map = maps[thread];
            for (uint64_t pass = 0; pass < passes; ++pass) {
                for (const CorpusFile& f : corpus.files) {
                    zembra_reference::parse_map({f.bytes.data(), f.bytes.size()}, &map);
                }
            }
        }));
    }
    const double threads = static_cast<double>(opt.threads);
    auto figures = [&](double t) {
        return ParseFigures{mb_per_s(corpus.totals.bytes, t) * threads,
                            static_cast<double>(corpus.totals.lines) / t / 1e6 * threads,
                            ns_per_line(corpus.totals.lines, t) / threads};
    };
    w.memchr_mb_per_s = mb_per_s(corpus.totals.bytes, t_memchr) * threads;
    for (double t : t_libraries) w.libraries.push_back(figures(t));
    w.reference = figures(t_reference);
    return w;
}

SizingFigures measure_sizing(const Options& opt, const Corpus& corpus, const zembra::EngineInterface* first,
                             std::vector<std::unique_ptr<ThreadRecords>>& records) {
    // Both sides run on one thread whatever the options say, so the rates below are not multiplied
    // by a thread count. Sizing and parsing alternate for the same reason as in
    // measure_whole_file.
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
        // Sized for this file alone, not with the shared capacities of the records, so
        // capacity_bytes is the sum of what the files would need one by one. Comparing it with
        // written_bytes shows how much of the estimate the parse filled.
        const ZembraCapacities c = zembra::size_arrays({f.bytes.data(), f.bytes.size()});
        s.capacity_bytes += zembra_capacity_bytes(&c);
        zembra::Beatmap map = records[0]->initial;
        const zembra::StrView view{f.bytes.data(), f.bytes.size()};
        const zembra::SectionMask all = ZEMBRA_ALL_SECTIONS;
        first->parse(&view, &map, &all);
        s.written_bytes += written_bytes(map);
    }
    return s;
}

}  // namespace zembra_bench
