/*
 * Formats the measured figures as text tables and computes only ratios and unit conversions
 * itself. A table is a header call followed by one row call per part, and the widths in the
 * header's format string are repeated by hand in the row's, so the two have to change together.
 * Limit and parse rows are flushed one by one, which shows progress while the next measurement
 * runs. Libraries come in as zero-based indexes and are printed from 1, the numbering that the
 * ratio tables share.
 */
#include "bench_report.h"

#include <cinttypes>
#include <cstdio>

namespace zembra_bench {

// The origin text is printed directly after the word "lines", so it has to bring its own
// separator. MB here means 10^6 bytes, and KB in the tables 10^3.
void print_preamble(const Options& opt, const Corpus& corpus) {
    std::printf("corpus: %zu files, %.2f MB, %" PRIu64 " lines%s\n", corpus.files.size(),
                static_cast<double>(corpus.totals.bytes) / 1e6, static_cast<uint64_t>(corpus.totals.lines),
                corpus.origin.c_str());
    std::printf("threads: %" PRIu64 " (each parses the whole corpus with its own records; figures are\n"
                "         the sum over threads), rounds: %" PRIu64 " (best reported), >= %.2f s per round\n",
                static_cast<uint64_t>(opt.threads), static_cast<uint64_t>(opt.rounds), opt.min_time);
    std::printf("A section's row parses with only that section requested (the engine skips\n"
                "the others) and divides that time by the section's own bytes and lines.\n\n");
}

void print_limit_header() {
    std::printf("line-end scan limit (same bytes, each line end found, nothing parsed)\n");
    std::printf("  %-16s %10s %9s %12s %9s %12s %9s\n", "part", "lines", "KB", "memchr MB/s", "ns/line", "sse2 MB/s",
                "ns/line");
}

// The line is left open after the figures so that the note about lone CR ends can follow on the
// same row.
void print_limit_row(const Row& row, const LimitFigures& limit) {
    std::printf("  %-16s %10" PRIu64 " %9.1f %12.1f %9.2f %12.1f %9.2f", row_label(row.id).c_str(),
                static_cast<uint64_t>(row.lines), static_cast<double>(row.bytes) / 1e3, limit.memchr,
                limit.memchr_ns_per_line, limit.sse2, limit.sse2_ns_per_line);
    // memchr looks for LF only. For the bytes "a", CR, "b", CR, count_lines_memchr finds no LF and
    // returns 1, while count_lines_sse2 returns 2. The note tells the reader that the memchr speed
    // of such a row covers fewer line ends.
    if (limit.memchr_lines != row.lines) {
        std::printf("  (memchr found %" PRIu64 " lines: lone CR ends)", static_cast<uint64_t>(limit.memchr_lines));
    }
    std::printf("\n");
    std::fflush(stdout);
}

void print_library_header(size_t index, const std::string& path, const std::string& variant) {
    std::printf("\nlibrary %zu: %s (%s)\n", index + 1, path.c_str(), variant.c_str());
    std::printf("  %-16s %10s %9s %10s %10s %9s\n", "part", "lines", "KB", "MB/s", "Mlines/s", "ns/line");
}

// Serves the library tables and the reference parser's table alike, so a new column width has to
// be carried into the headers of both.
void print_parse_row(const Row& row, const ParseFigures& parse) {
    std::printf("  %-16s %10" PRIu64 " %9.1f %10.1f %10.2f %9.2f\n", row_label(row.id).c_str(),
                static_cast<uint64_t>(row.lines), static_cast<double>(row.bytes) / 1e3, parse.mb_per_s,
                parse.mlines_per_s, parse.ns_per_line);
    std::fflush(stdout);
}

void print_counts(const ParseCounts& c) {
    // Share of hit-object lines on the fast route: 980 fast and 20 general give 98.00 %. With
    // neither there is nothing to divide by, and the text says n/a.
    const uint64_t routed = c.fast + c.general;
    if (routed > 0) {
        std::printf("  hit-object lines on the fast route: %.2f %% (%" PRIu64 " fast, %" PRIu64 " general)\n",
                    100.0 * static_cast<double>(c.fast) / static_cast<double>(routed), static_cast<uint64_t>(c.fast),
                    static_cast<uint64_t>(c.general));
    } else {
        std::printf("  hit-object lines on the fast route: n/a (no hit-object line was read)\n");
    }
    std::printf("  whole-file parse: %" PRIu64 " hit objects, %" PRIu64 " timing points, %" PRIu64 " rejected lines, "
                "%" PRIu64 " skipped event lines\n",
                static_cast<uint64_t>(c.hit_objects), static_cast<uint64_t>(c.timing_points),
                static_cast<uint64_t>(c.rejected), static_cast<uint64_t>(c.skipped_events));
}

// Expects the row of the whole file, since its lines and bytes are printed beside the reference's
// figures. The library speeds come from the interleaved timing in w, not from the earlier tables,
// so they can differ slightly from the rows printed there.
void print_whole_file(const Row& whole_file, const WholeFileFigures& w) {
    std::printf("\nreference parser: plain C++, std::from_chars into std::vector records (bench/reference_parser)\n");
    std::printf("  %-16s %10s %9s %10s %10s %9s\n", "part", "lines", "KB", "MB/s", "Mlines/s", "ns/line");
    print_parse_row(whole_file, w.reference);
    if (w.reference_unread_lines != 0) {
        std::printf("  record lines it could not read: %" PRIu64 " (it keeps none of the engine's edge rules)\n",
                    static_cast<uint64_t>(w.reference_unread_lines));
    }
    std::printf("\nwhole file over the memchr line-end scan and over the reference parser\n"
                "(the scan, each library and the reference timed in turn, round by round)\n");
    std::printf("  %-16s %10s %10s %12s\n", "parser", "MB/s", "/ memchr", "/ reference");
    // Both ratios are this parser's speed over the other's: 600 MB/s against a 12000 MB/s scan and
    // a 200 MB/s reference prints 0.050x and 3.00x.
    auto row = [&](const std::string& label, double mb_per_s) {
        std::printf("  %-16s %10.1f %9.3fx %11.2fx\n", label.c_str(), mb_per_s, mb_per_s / w.memchr_mb_per_s,
                    mb_per_s / w.reference.mb_per_s);
    };
    for (size_t e = 0; e < w.libraries.size(); ++e) row("library " + std::to_string(e + 1), w.libraries[e].mb_per_s);
    row("reference", w.reference.mb_per_s);
    std::printf("  (memchr scan: %.1f MB/s)\n", w.memchr_mb_per_s);
}

// Each inner list needs one entry per corpus row, in the same order, because r indexes both. With
// a single library nothing is printed.
void print_comparison(const Corpus& corpus, const std::vector<std::vector<double>>& mb_per_s) {
    if (mb_per_s.size() < 2) return;
    std::printf("\nthroughput ratio, library 1 / library N\n  %-16s", "part");
    for (size_t e = 1; e < mb_per_s.size(); ++e) std::printf("   1/%zu", e + 1);
    std::printf("\n");
    for (size_t r = 0; r < corpus.rows.size(); ++r) {
        std::printf("  %-16s", row_label(corpus.rows[r].id).c_str());
        // Above 1 means library 1 is faster: 900 against 600 MB/s prints 1.50x.
        for (size_t e = 1; e < mb_per_s.size(); ++e) std::printf(" %6.2fx", mb_per_s[0][r] / mb_per_s[e][r]);
        std::printf("\n");
    }
}

// The "x parse" column divides the sizing speed by the parse speed timed with it, so 4000 over 500
// MB/s prints 8.00x.
void print_sizing(const Corpus& corpus, const SizingFigures& s) {
    std::printf("\nsizing: zembra_size_arrays for a whole-file parse, one core\n");
    std::printf("  %-16s %10s %9s %10s %12s\n", "part", "lines", "KB", "MB/s", "x parse");
    std::printf("  %-16s %10" PRIu64 " %9.1f %10.1f %11.2fx\n", "whole file", static_cast<uint64_t>(corpus.totals.lines),
                static_cast<double>(corpus.totals.bytes) / 1e3, s.mbps, s.mbps / s.parse_mbps);
    std::printf("  (x parse: over library 1's whole-file parse, one core, timed in turn with it: %.1f MB/s)\n",
                s.parse_mbps);
    // The ratio shows how generous the capacities are: 3 MB of arrays for 2 MB of elements prints
    // 1.50. When nothing was written it prints 0.00 rather than divide by zero.
    std::printf("  capacity bytes / written bytes: %.2f (%.2f MB of arrays for %.2f MB of elements)\n",
                s.written_bytes == 0 ? 0.0 : static_cast<double>(s.capacity_bytes) / static_cast<double>(s.written_bytes),
                static_cast<double>(s.capacity_bytes) / 1e6, static_cast<double>(s.written_bytes) / 1e6);
}

}  // namespace zembra_bench
