// The lines before the first section, read by the engine's rule: where the
// first section starts, whether a header line carries the format's header
// text, and the version it sets.
#pragma once

#include <cstdint>

namespace zembra_host {

struct HeaderLines {
    const char* first_section = nullptr;  // its header line's first byte, or the end
    bool has_format_header = false;       // a line carries the header text
    bool has_version = false;             // and a number follows it on some line
    int32_t version = 0;                  // the last such number, as the engine stores it
};

// Reads [begin, end), which starts after any byte-order mark.
HeaderLines read_header_lines(const char* begin, const char* end);

// The end of the line that starts at p: its first LF or CR, or end.
const char* line_end(const char* p, const char* end);

}  // namespace zembra_host
