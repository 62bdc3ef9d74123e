// The benchmark's input: files held in memory, each cut into the byte spans
// of its sections with their line counts, and the parts of the corpus that
// each figure is measured over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench_options.h"

namespace zembra_bench {

// Section ids 1..8 are the known sections; 0 collects the lines before the
// first section header, 9 the unknown sections.
inline constexpr uint32_t kSectionSlots = 10;

struct SectionSpan {
    uint32_t id;
    uint64_t begin;  // offset of the header line's first byte (0 for the preamble)
    uint64_t size;   // bytes up to the next header line or the end of the file
    uint64_t lines;
};

struct CorpusFile {
    std::string name;
    std::vector<char> bytes;
    std::vector<SectionSpan> spans;  // in file order, covering every byte
    uint64_t lines = 0;
};

// Lines per section kind and overall, summed over the corpus.
struct CorpusTotals {
    uint64_t bytes = 0;
    uint64_t lines = 0;
    uint64_t section_bytes[kSectionSlots] = {};
    uint64_t section_lines[kSectionSlots] = {};
};

// One part of the corpus that a figure is measured over: the whole file
// (id 0) or one section kind, with its bytes and lines.
struct Row {
    uint32_t id;
    uint64_t bytes;
    uint64_t lines;
};

// "whole file", "[HitObjects]", ...
std::string row_label(uint32_t id);

// The corpus, all in memory before anything is timed.
struct Corpus {
    std::vector<CorpusFile> files;
    std::string origin;  // how it was made, when generated
    CorpusTotals totals;
    std::vector<Row> rows;  // the whole file, then each section kind present
    bool skipped = false;   // a file or directory entry could not be read (reported on stderr)
};

// Cuts a file into its sections the way a line reader sees it: a line is a
// run of bytes ended by LF, CR or CR LF (or the end of the file), and a
// section runs from its "[Name]" header line to the next header line.
void index_sections(CorpusFile* file);

// The corpus of the options: the files and directories named, the paths
// listed, or a generated corpus when none is given. A directory gives the
// regular files under it as zembra-dump's walk does (zembra_tools::
// list_inputs). A file that cannot be read (or is larger than --max-input),
// or a directory entry that cannot be examined (a symbolic link loop, a
// vanished file), is reported on stderr, skipped, and marks the corpus. A
// list that cannot be read fails the load.
bool load_corpus(const Options& opt, Corpus* corpus, std::string* error);

}  // namespace zembra_bench
