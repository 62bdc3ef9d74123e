// The benchmark's figures as text on stdout, a table per experiment, each
// row printed as soon as it is measured.
#pragma once

#include <string>
#include <vector>

#include "bench_corpus.h"
#include "bench_measure.h"
#include "bench_options.h"

namespace zembra_bench {

void print_preamble(const Options& opt, const Corpus& corpus);

void print_limit_header();
void print_limit_row(const Row& row, const LimitFigures& limit);

void print_library_header(size_t index, const std::string& path, const std::string& variant);
void print_parse_row(const Row& row, const ParseFigures& parse);
void print_counts(const ParseCounts& counts);

// The reference parser's whole-file row, then each library's whole-file
// throughput, and the reference's, over the memchr line-end scan of the same
// bytes and over the reference parser's: all timed in turn.
void print_whole_file(const Row& whole_file, const WholeFileFigures& figures);

// With two or more libraries, the throughput ratio of the first to each
// other, per row; `mb_per_s` is [library][row].
void print_comparison(const Corpus& corpus, const std::vector<std::vector<double>>& mb_per_s);

void print_sizing(const Corpus& corpus, const SizingFigures& sizing);

}  // namespace zembra_bench
