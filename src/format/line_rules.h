// How the file is cut into lines, and which lines are section headers,
// blanks or comments: the rules every reader of the engine and the helper's
// sizing walk by, byte by byte. The engine puts its vector searches in
// front of them (base/line_scan.h); what a line is stays decided here.
#pragma once

#include <cstddef>

#include "format_namespace.h"

ZEMBRA_FORMAT_BEGIN

// LF and CR end a line; CR LF is one terminator.
inline constexpr char kLineEndBytes[] = {'\n', '\r'};
ZEMBRA_INLINE bool is_line_end_byte(char c) { return c == kLineEndBytes[0] || c == kLineEndBytes[1]; }

// Space and 0x09..0x0D: the blanks of blank lines and of the number readers.
ZEMBRA_INLINE bool is_line_blank(char c) {
    return c == ' ' || (static_cast<unsigned char>(c) - 9u) <= 4u;
}

// The blanks a section header line and a value may end in.
ZEMBRA_INLINE bool is_trailing_blank(char c) { return c == ' ' || c == '\t'; }

// Start of the next line given the end of this one (its first LF or CR, or
// end); CR LF is one terminator, a lone CR or LF is one terminator each.
ZEMBRA_INLINE const char* next_line(const char* eol, const char* end) {
    if (eol >= end) return end;
    if (*eol == '\r' && eol + 1 < end && eol[1] == '\n') return eol + 2;
    return eol + 1;
}

// The byte a section header line starts with: a search for the next section
// looks only at these, and only where one starts a line.
inline constexpr char kSectionHeaderOpen = '[';
inline constexpr char kSectionHeaderClose = ']';

// "[...]" with nothing before the '[' and only spaces/tabs after the ']'.
ZEMBRA_INLINE bool is_section_header(const char* p, const char* eol) {
    if (p >= eol || *p != kSectionHeaderOpen) return false;
    // The '[' is no blank: the trim stops at it at the latest.
    while (is_trailing_blank(eol[-1])) --eol;
    return eol - p >= 2 && eol[-1] == kSectionHeaderClose;
}

// Only line blanks, or line blanks then "//".
ZEMBRA_INLINE bool is_blank_or_comment(const char* p, const char* eol) {
    while (p < eol && is_line_blank(*p)) ++p;
    return p == eol || (eol - p >= 2 && p[0] == '/' && p[1] == '/');
}

// A UTF-8 byte-order mark at the very start is passed over; nowhere else is
// it anything but text.
ZEMBRA_INLINE const char* skip_byte_order_mark(const char* begin, const char* end) {
    if (end - begin >= 3 && static_cast<unsigned char>(begin[0]) == 0xEF &&
        static_cast<unsigned char>(begin[1]) == 0xBB && static_cast<unsigned char>(begin[2]) == 0xBF) {
        return begin + 3;
    }
    return begin;
}

// The walk over the lines of a section, and over the lines before the first
// section: empty lines are passed a byte at a time, a section header line
// ends the walk, blank and comment lines are passed over, and every other
// line [line, eol) goes to handle, with its leading blanks still on it.
// Returns the first byte of the section header line, or end.
// `find_line_end(p, end)` gives the first LF or CR in [p, end), or end.
template <typename FindLineEnd, typename LineHandler>
ZEMBRA_INLINE const char* walk_lines(const char* q, const char* end, FindLineEnd&& find_line_end,
                                     LineHandler&& handle) {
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

ZEMBRA_FORMAT_END
