// The benchmark's input: files held in memory, each cut into the byte spans
// of its sections with their line counts, and the line-end scans that give
// the speed limit a line reader cannot beat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zembra_engine.h"

namespace zembra_tools {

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

const char* section_label(uint32_t id);

// Cuts a file into its sections the way a line reader sees it: a line is a
// run of bytes ended by LF, CR or CR LF (or the end of the file), and a
// section runs from its "[Name]" header line to the next header line.
void index_sections(CorpusFile* file);

// Reads PATH: a file, or every regular file of a directory in name order.
bool load_corpus_path(const std::string& path, std::vector<CorpusFile>* files, std::string* error);

// Reads the paths listed in LIST, one per line.
bool load_corpus_list(const std::string& list, std::vector<CorpusFile>* files, std::string* error);

CorpusTotals total_corpus(const std::vector<CorpusFile>& files);

// Line counts from finding each line end in [p, end): memchr for LF, or
// 16-byte SSE2 compares for CR and LF (CR LF counted once).
uint64_t count_lines_memchr(const char* p, const char* end);
uint64_t count_lines_sse2(const char* p, const char* end);

}  // namespace zembra_tools
