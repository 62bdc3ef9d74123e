#include "bench_corpus.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "beatmap_generator.h"
#include "zembra_host.h"

namespace zembra_bench {

namespace {

bool read_file(const std::string& path, std::vector<char>* bytes, std::string* error) {
    char* data = nullptr;
    uint64_t size = 0;
    char message[ZEMBRA_ERROR_SIZE];
    if (zembra_read_file(path.c_str(), &data, &size, message, sizeof message) != ZEMBRA_OK) {
        *error = message;
        return false;
    }
    bytes->assign(data, data + size);
    zembra_free(data);
    return true;
}

bool add_file(const std::filesystem::path& path, std::vector<CorpusFile>* files,
              std::string* error) {
    CorpusFile file;
    file.name = path.string();
    if (!read_file(file.name, &file.bytes, error)) return false;
    index_sections(&file);
    files->push_back(std::move(file));
    return true;
}

}  // namespace

std::string row_label(uint32_t id) {
    if (id == 0) return "whole file";
    const char* name =
        id == ZEMBRA_SECTION_UNKNOWN ? "(unknown sections)" : zembra_section_name(static_cast<int>(id));
    std::string label = "[";
    label += name != nullptr ? name : "?";
    label += ']';
    return label;
}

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
            if (current.size > 0) file->spans.push_back(current);
            current = SectionSpan{id, static_cast<uint64_t>(p - base), 0, 0};
        }
        ++current.lines;
        ++file->lines;
        if (eol >= end) break;
        p = eol + ((*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1);
    }
    current.size = static_cast<uint64_t>(end - base) - current.begin;
    if (current.size > 0) file->spans.push_back(current);
}

namespace {

// A file, or every regular file of a directory in name order.
bool load_path(const std::string& path, Corpus* corpus, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return add_file(path, &corpus->files, error);
    std::vector<std::filesystem::path> entries;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) {
        *error = "cannot list " + path + ": " + ec.message();
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code entry_ec;
        const bool regular = it->is_regular_file(entry_ec);
        if (entry_ec) {
            std::fprintf(stderr, "zembra-bench: skipped %s: %s\n", it->path().string().c_str(), entry_ec.message().c_str());
            corpus->skipped = true;
        } else if (regular) {
            entries.push_back(it->path());
        }
    }
    if (ec) {
        *error = "cannot list " + path + ": " + ec.message();
        return false;
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (!add_file(entry, &corpus->files, error)) return false;
    }
    return true;
}

// The paths listed in LIST, one per line.
bool load_list(const std::string& list, Corpus* corpus, std::string* error) {
    std::vector<char> text;
    if (!read_file(list, &text, error)) return false;
    std::string line;
    text.push_back('\n');
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (!line.empty() && !add_file(line, &corpus->files, error)) return false;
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
            t.section_bytes[s.id] += s.size;
            t.section_lines[s.id] += s.lines;
        }
    }
    return t;
}

std::vector<Row> rows_of(const CorpusTotals& totals) {
    std::vector<Row> rows{{0, totals.bytes, totals.lines}};
    for (uint32_t id = 1; id <= 8; ++id) {
        if (totals.section_lines[id] > 0) rows.push_back({id, totals.section_bytes[id], totals.section_lines[id]});
    }
    return rows;
}

}  // namespace

bool load_corpus(const Options& opt, Corpus* corpus, std::string* error) {
    for (const std::string& p : opt.paths) {
        if (!load_path(p, corpus, error)) return false;
    }
    for (const std::string& l : opt.lists) {
        if (!load_list(l, corpus, error)) return false;
    }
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
