// The header line: the text in front of the format version, and how the
// version after it is read.
//
// A header line is any line before the first section header that is not
// blank or a comment and carries the text, anywhere on the line (the walk
// of line_rules.h finds those lines). The number right after the text sets
// the format version; the last header line with a number wins.
#pragma once

#include <cstdint>
#include <string_view>

#include "format_namespace.h"
#include "int_scan.h"

ZEMBRA_FORMAT_BEGIN

inline constexpr std::string_view kFormatHeader = "osu file format v";

// The version number at `digits` (the byte after the header text) on a line
// ending at eol: an optional sign and digits, clamped to the signed 32-bit
// range; whatever follows the digits is ignored. False, and nothing stored,
// when no digit follows.
ZEMBRA_INLINE bool read_format_version(const char* digits, const char* eol, int32_t* version) {
    int64_t v;
    if (scan_int64(digits, eol, &v) == digits) return false;
    *version = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    return true;
}

ZEMBRA_FORMAT_END
