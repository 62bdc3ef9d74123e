/*
 * Brings the benchmark's input into memory and works out how its bytes and lines divide among
 * sections. Named paths, list files and generated maps all end up as CorpusFile entries that have
 * been through index_sections. Only when the files are complete are their spans summed into
 * totals, and the rows to be measured are derived from those. An unreadable input file is skipped
 * with a message, while an unreadable list or an empty corpus makes the load fail.
 */
#include "bench_corpus.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "beatmap_generator.h"
#include "bounded_input.h"
#include "input_list.h"
#include "terminal_text.h"
#include "zembra_host.h"

namespace zembra_bench {

namespace {

bool read_file(const std::string& path, uint64_t max_input, std::vector<char>* bytes, std::string* error) {
    std::string text;
    if (!zembra_tools::read_bounded(path, max_input, &text, error)) return false;
    bytes->assign(text.begin(), text.end());
    return true;
}

// One file of the corpus; one that cannot be read is reported, skipped and
// marks the corpus.
void add_file(const std::string& path, const Options& opt, Corpus* corpus) {
    CorpusFile file;
    file.name = path;
    std::string error;
    bool read = false;
    try {
        read = read_file(file.name, opt.max_input, &file.bytes, &error);
    } catch (const std::bad_alloc&) {
        // Running out of memory on one file costs only that file: it takes the same path as a
        // failed read.
        file.bytes = {};
        error = "out of memory while reading " + zembra_tools::input_name(path);
    }
    if (!read) {
        // The message can hold a file name, and a file name can hold control characters.
        std::fprintf(stderr, "zembra-bench: %s (skipped)\n", zembra_tools::terminal_text(error).c_str());
        corpus->skipped = true;
        return;
    }
    // Spans are offsets and not pointers, so they stay right when the file is moved into the
    // corpus.
    index_sections(&file);
    corpus->files.push_back(std::move(file));
}

}  // namespace

std::string row_label(uint32_t id) {
    // In a Row, id 0 stands for the whole file; in a SectionSpan the same id marks the lines
    // before the first header.
    if (id == 0) return "whole file";
    const char* name =
        id == ZEMBRA_SECTION_UNKNOWN ? "(unknown sections)" : zembra_section_name(static_cast<int>(id));
    std::string label = "[";
    label += name != nullptr ? name : "?";
    label += ']';
    return label;
}

// The bytes "v1", CR LF, "[HitObjects]", CR LF, "x" give two spans: id 0 at 0 with 4 bytes and 1
// line, then the section at 4 with 15 bytes and 2 lines. The header line counts towards the
// section it opens.
void index_sections(CorpusFile* file) {
    const char* const base = file->bytes.data();
    const char* const end = base + file->bytes.size();
    file->spans.clear();
    file->lines = 0;
    SectionSpan current{0, 0, 0, 0};
    const char* p = base;
    while (p < end) {
        const char* eol = p;
        while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
        const uint32_t id = static_cast<uint32_t>(zembra_section_of_line(p, static_cast<uint64_t>(eol - p)));
        if (id != 0) {
            current.size = static_cast<uint64_t>(p - base) - current.begin;
            // A file that begins with a header has nothing before it, so no empty span is stored.
            if (current.size > 0) file->spans.push_back(current);
            current = SectionSpan{id, static_cast<uint64_t>(p - base), 0, 0};
        }
        ++current.lines;
        ++file->lines;
        // The last line may lack a line end. If it has one, p reaches end instead and no empty
        // extra line is counted.
        if (eol >= end) break;
        p = eol + ((*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1);
    }
    current.size = static_cast<uint64_t>(end - base) - current.begin;
    if (current.size > 0) file->spans.push_back(current);
}

namespace {

// The files and directories named, walked as zembra-dump walks them; a
// directory entry that cannot be examined or listed is reported, skipped and
// marks the corpus.
void load_paths(const Options& opt, Corpus* corpus) {
    for (const zembra_tools::InputFile& input : zembra_tools::list_inputs(opt.paths, {})) {
        if (input.error.empty()) {
            add_file(input.path, opt, corpus);
        } else {
            std::fprintf(stderr, "zembra-bench: %s (skipped)\n", zembra_tools::terminal_text(input.error).c_str());
            corpus->skipped = true;
        }
    }
}

// The paths listed in LIST, one per line, each taken as named.
bool load_list(const std::string& list, const Options& opt, Corpus* corpus, std::string* error) {
    std::vector<char> text;
    if (!read_file(list, opt.max_input, &text, error)) return false;
    std::string line;
    // Closes a last line that has no line end, so its path is not lost. Blank lines, and the gap
    // between CR and LF, are passed over as empty.
    text.push_back('\n');
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (!line.empty()) add_file(line, opt, corpus);
        line.clear();
    }
    return true;
}

CorpusTotals total_of(const std::vector<CorpusFile>& files) {
    CorpusTotals t;
    for (const CorpusFile& f : files) {
        t.bytes += f.bytes.size();
        t.lines += f.lines;
        for (const SectionSpan& s : f.spans) {
            // The id is used directly as an index, so it has to stay below kSectionSlots.
            t.section_bytes[s.id] += s.size;
            t.section_lines[s.id] += s.lines;
        }
    }
    return t;
}

std::vector<Row> rows_of(const CorpusTotals& totals) {
    std::vector<Row> rows{{0, totals.bytes, totals.lines}};
    // Lines before the first header and unknown sections get no row of their own, so the section
    // rows can add up to less than the whole file.
    for (uint32_t id = 1; id <= 8; ++id) {
        if (totals.section_lines[id] > 0) rows.push_back({id, totals.section_bytes[id], totals.section_lines[id]});
    }
    return rows;
}

}  // namespace

bool load_corpus(const Options& opt, Corpus* corpus, std::string* error) {
    load_paths(opt, corpus);
    for (const std::string& l : opt.lists) {
        if (!load_list(l, opt, corpus, error)) return false;
    }
    // Generation depends on what was asked for, not on what was loaded: named paths that all fail
    // leave the corpus empty and end in the error below.
    if (opt.paths.empty() && opt.lists.empty()) {
        for (uint64_t n = 1; n <= opt.generate; ++n) {
            CorpusFile f;
            f.name = zembra_tools::corpus_file_name(n);
            const std::string text = zembra_tools::generate_beatmap(opt.seed, n, opt.size);
            f.bytes.assign(text.begin(), text.end());
            index_sections(&f);
            corpus->files.push_back(std::move(f));
        }
        corpus->origin = " (generated in memory: seed " + std::to_string(opt.seed) + ", about " +
                         std::to_string(opt.size) + " bytes per file)";
    }
    if (corpus->files.empty()) {
        *error = "the corpus is empty";
        return false;
    }
    corpus->totals = total_of(corpus->files);
    corpus->rows = rows_of(corpus->totals);
    return true;
}

}  // namespace zembra_bench
