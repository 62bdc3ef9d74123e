// The timing harness and the experiments: the line-end limit, each
// library's parse per part of the corpus, and the host helper's sizing.
//
// Every figure is the best of several rounds: a round's time can only grow
// through interference (other processes, frequency changes, page faults),
// so the fastest round is the closest to what the code costs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_corpus.h"
#include "bench_options.h"
#include "zembra_host.hpp"

namespace zembra_bench {

// One thread's records: arrays sized once for the largest needs of any file
// of the corpus, and the prepared record that every parse starts from, so a
// parse costs the engine's work and a 560-byte copy, never an allocation.
struct alignas(64) ThreadRecords {  // apart from its neighbours' cache lines
    explicit ThreadRecords(const ZembraCapacities& capacities) : record(capacities), initial(record.map()) {}
    zembra::Record record;
    zembra::Beatmap initial;
};

// Records for each of opt.threads threads, sized for every file of the corpus.
std::vector<std::unique_ptr<ThreadRecords>> make_thread_records(const Options& opt, const Corpus& corpus);

// MB/s of the two line-end scans of one row, summed over threads; and the
// lines the memchr scan found (fewer than the row's when lines end in a lone CR).
struct LimitFigures {
    double memchr = 0, sse2 = 0;
    double memchr_ns_per_line = 0, sse2_ns_per_line = 0;
    uint64_t memchr_lines = 0;
};
LimitFigures measure_limit(const Options& opt, const Corpus& corpus, const Row& row);

// Counters of one whole-file parse of every file, summed.
struct ParseCounts {
    uint64_t fast = 0, general = 0, rejected = 0, skipped_events = 0;
    uint64_t hit_objects = 0, timing_points = 0;
};
ParseCounts count_whole_parse(const zembra::EngineInterface* engine, const zembra::Beatmap& initial,
                              const std::vector<CorpusFile>& files);

// One library's parse of one row: only that section requested (every one
// for the whole file), over the row's bytes and lines, summed over threads.
struct ParseFigures {
    double mb_per_s = 0, mlines_per_s = 0, ns_per_line = 0;
};
ParseFigures measure_parse(const Options& opt, const zembra::EngineInterface* engine, const Corpus& corpus,
                           const Row& row, std::vector<std::unique_ptr<ThreadRecords>>& records);

// The whole file three ways, timed in turn round by round (so that a change
// of load on the machine weighs on each alike) on opt.threads threads, each
// figure the best of its rounds and summed over threads: the memchr line-end
// scan, each library's parse, and the reference parser (bench/
// reference_parser: std::from_chars into std::vectors, each thread with its
// lists kept from file to file). Also the record lines the reference could
// not read.
struct WholeFileFigures {
    double memchr_mb_per_s = 0;
    std::vector<ParseFigures> libraries;
    ParseFigures reference;
    uint64_t reference_unread_lines = 0;
};
WholeFileFigures measure_whole_file(const Options& opt, const Corpus& corpus,
                                    const std::vector<const zembra::EngineInterface*>& engines,
                                    std::vector<std::unique_ptr<ThreadRecords>>& records);

// The host helper's sizing on one core, against library 1's whole-file
// parse on one core (timed in turn, round by round, so that a change of load
// on the machine weighs on both alike), and how much room its capacities give.
struct SizingFigures {
    double mbps = 0;
    double parse_mbps = 0;
    uint64_t capacity_bytes = 0;
    uint64_t written_bytes = 0;
};
SizingFigures measure_sizing(const Options& opt, const Corpus& corpus, const zembra::EngineInterface* first,
                             std::vector<std::unique_ptr<ThreadRecords>>& records);

}  // namespace zembra_bench
