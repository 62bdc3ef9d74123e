/*
 * Looks for the format header text anywhere in each line ahead of the first section and stores the
 * version that follows it.
 */
#include "header_reader.h"

#include <cstdint>

#include "../base/line_scan.h"
#include "../format/format_header.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_header(const char* begin, const char* end, Beatmap* out) {
    return walk_section_lines(begin, end, [out](const char* line, const char* eol) {
        if (static_cast<size_t>(eol - line) < kFormatHeader.size()) return;
        const char* found = find_bytes(line, eol, kFormatHeader.data(), kFormatHeader.size());
        if (found == eol) return;
        int32_t version;
        // A header whose version cannot be read leaves the earlier value in place.
        if (read_format_version(found + kFormatHeader.size(), eol, &version)) out->FormatVersion = version;
    });
}

ZEMBRA_NAMESPACE_END
