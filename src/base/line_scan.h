// Line primitives shared by every reader: the format's line rules
// (format/line_rules.h) with the vector searches in front of them: skipping
// a section, the section line walk, and byte / byte-string search.
//
// All positions are pointers into the caller's input and every operation is
// bounded by `end`: nothing at or past it is ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../format/line_rules.h"
#include "engine_config.h"
#include "line_search.h"

ZEMBRA_NAMESPACE_BEGIN

// True when the '[' at p starts a section header line.
ZEMBRA_INLINE bool starts_section_header(const char* p, const char* begin, const char* end) {
    if (p != begin && !is_line_end_byte(p[-1])) return false;
    return is_section_header(p, find_line_end(p, end));
}

// First byte of the first section header line starting at or after begin, or
// end. Only '[' bytes and the byte before each are looked at.
ZEMBRA_INLINE const char* skip_section(const char* begin, const char* end) {
    for (const char* p = find_byte(begin, end, kSectionHeaderOpen); p < end;
         p = find_byte(p + 1, end, kSectionHeaderOpen)) {
        if (starts_section_header(p, begin, end)) return p;
    }
    return end;
}

// First occurrence of needle[0..n) lying wholly inside [begin, end), or end;
// begin when n is 0.
ZEMBRA_INLINE const char* find_bytes(const char* begin, const char* end, const char* needle,
                                     size_t n) {
    if (n == 0) return begin;
    if (static_cast<size_t>(end - begin) < n) return end;
    const char* last_start = end - n;  // a match must start at or before this
    const char* p = begin;
    while (p <= last_start) {
        p = find_byte(p, last_start + 1, needle[0]);
        if (p > last_start) break;
        size_t i = 1;
        while (i < n && p[i] == needle[i]) ++i;
        if (i == n) return p;
        ++p;
    }
    return end;
}

// The line walk every section reader shares (walk_lines), over the vector
// line-end search.
template <typename LineHandler>
ZEMBRA_INLINE const char* walk_section_lines(const char* q, const char* end, LineHandler&& handle) {
    return walk_lines(q, end, [](const char* p, const char* e) { return find_line_end(p, e); }, handle);
}

ZEMBRA_NAMESPACE_END
