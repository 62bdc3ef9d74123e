#include "bench_corpus.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>

#include "zembra_host.h"

namespace zembra_tools {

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

const char* section_label(uint32_t id) {
    if (id == 0) return "(before the first section)";
    if (id == ZEMBRA_SECTION_UNKNOWN) return "(unknown sections)";
    const char* name = zembra_section_name(static_cast<int>(id));
    return name != nullptr ? name : "?";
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

bool load_corpus_path(const std::string& path, std::vector<CorpusFile>* files, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return add_file(path, files, error);
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        if (entry.is_regular_file()) entries.push_back(entry.path());
    }
    if (ec) {
        *error = "cannot list " + path + ": " + ec.message();
        return false;
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (!add_file(entry, files, error)) return false;
    }
    return true;
}

bool load_corpus_list(const std::string& list, std::vector<CorpusFile>* files, std::string* error) {
    std::vector<char> text;
    if (!read_file(list, &text, error)) return false;
    std::string line;
    text.push_back('\n');
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (!line.empty() && !add_file(line, files, error)) return false;
        line.clear();
    }
    return true;
}

CorpusTotals total_corpus(const std::vector<CorpusFile>& files) {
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

uint64_t count_lines_memchr(const char* p, const char* end) {
    uint64_t lines = 0;
    while (p < end) {
        ++lines;
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

namespace {

// First CR or LF in [p, end), or end: full 16-byte blocks by SSE2 compare
// and mask, which every x86-64 processor runs (the tool, like every host
// program, contains no AVX2), the short tail byte by byte so no load passes
// `end`.
const char* find_line_end_sse2(const char* p, const char* end) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const uint32_t m =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (m != 0) return p + std::countr_zero(m);
        p += 16;
    }
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

}  // namespace

uint64_t count_lines_sse2(const char* p, const char* end) {
    uint64_t lines = 0;
    while (p < end) {
        ++lines;
        const char* eol = find_line_end_sse2(p, end);
        if (eol >= end) break;
        p = eol + ((*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace zembra_tools
