// Line primitives shared by every reader: where a line ends, where the next
// begins, what a section header or a blank/comment line is, skipping a
// section, and byte / byte-string search.
//
// All positions are pointers into the caller's input and every operation is
// bounded by `end`: nothing at or past it is ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_config.h"
#include "line_search.h"

ZEMBRA_NAMESPACE_BEGIN

ZEMBRA_INLINE bool is_line_end_byte(char c) { return c == '\n' || c == '\r'; }

// Space and 0x09..0x0D: the blanks of blank lines and of the number readers.
ZEMBRA_INLINE bool is_line_blank(char c) {
    return c == ' ' || (static_cast<unsigned char>(c) - 9u) <= 4u;
}

ZEMBRA_INLINE bool is_trailing_blank(char c) { return c == ' ' || c == '\t'; }

// Start of the next line given the value of find_line_end; CR LF is one
// terminator, a lone CR or LF is one terminator each.
ZEMBRA_INLINE const char* next_line(const char* eol, const char* end) {
    if (eol >= end) return end;
    if (*eol == '\r' && eol + 1 < end && eol[1] == '\n') return eol + 2;
    return eol + 1;
}

// "[...]" with nothing before the '[' and only spaces/tabs after the ']'.
ZEMBRA_INLINE bool is_section_header(const char* p, const char* eol) {
    if (p >= eol || *p != '[') return false;
    // The '[' is no blank: the trim stops at it at the latest.
    while (is_trailing_blank(eol[-1])) --eol;
    return eol - p >= 2 && eol[-1] == ']';
}

// Only line blanks, or line blanks then "//".
ZEMBRA_INLINE bool is_blank_or_comment(const char* p, const char* eol) {
    while (p < eol && is_line_blank(*p)) ++p;
    return p == eol || (eol - p >= 2 && p[0] == '/' && p[1] == '/');
}

// True when the '[' at p starts a section header line.
ZEMBRA_INLINE bool starts_section_header(const char* p, const char* begin, const char* end) {
    if (p != begin && !is_line_end_byte(p[-1])) return false;
    return is_section_header(p, find_line_end(p, end));
}

// First byte of the first section header line starting at or after begin, or
// end. Only '[' bytes and the byte before each are looked at.
ZEMBRA_INLINE const char* skip_section(const char* begin, const char* end) {
    for (const char* p = find_byte(begin, end, '['); p < end; p = find_byte(p + 1, end, '[')) {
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

// The line walk every section reader shares. `handle(q, eol)` receives each
// line that is not empty, blank, a comment or a section header; the walk
// returns the first byte of the next section header line, or end.
template <typename LineHandler>
ZEMBRA_INLINE const char* walk_section_lines(const char* q, const char* end, LineHandler&& handle) {
    while (q < end) {
        if (is_line_end_byte(*q)) {
            ++q;
            continue;
        }
        const char* eol = find_line_end(q, end);
        const char* next = next_line(eol, end);
        if (is_section_header(q, eol)) return q;
        if (!is_blank_or_comment(q, eol)) handle(q, eol);
        q = next;
    }
    return end;
}

ZEMBRA_NAMESPACE_END
