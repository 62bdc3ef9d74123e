#include "header_reader.h"

#include <cstdint>

#include "../base/int_scan.h"
#include "../base/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

int32_t clamp_to_int32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

const char* read_header(const char* begin, const char* end, Beatmap* out) {
    return walk_section_lines(begin, end, [out](const char* line, const char* eol) {
        if (static_cast<size_t>(eol - line) < kFormatHeader.size()) return;
        const char* found = find_bytes(line, eol, kFormatHeader.data(), kFormatHeader.size());
        if (found == eol) return;
        const char* digits = found + kFormatHeader.size();
        int64_t version;
        // Whatever follows the number on the line is ignored.
        if (scan_int64(digits, eol, &version) != digits) out->FormatVersion = clamp_to_int32(version);
    });
}

ZEMBRA_NAMESPACE_END
