#include "header_reader.h"

#include <cstdint>

#include "int_scan.h"
#include "line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr char kHeaderText[] = "osu file format v";
constexpr size_t kHeaderLength = sizeof(kHeaderText) - 1;
static_assert(kHeaderLength == 17);

int32_t clamp_to_int32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

const char* read_header(const char* begin, const char* end, Beatmap* out) {
    const char* q = begin;
    while (q < end) {
        if (is_line_end_byte(*q)) {
            ++q;
            continue;
        }
        const char* eol = find_line_end(q, end);
        const char* next = next_line(eol, end);
        if (is_section_header(q, eol)) return q;
        if (!is_blank_or_comment(q, eol) && static_cast<size_t>(eol - q) >= kHeaderLength) {
            const char* found = find_bytes(q, eol, kHeaderText, kHeaderLength);
            if (found != eol) {
                const char* digits = found + kHeaderLength;
                int64_t version;
                // Whatever follows the number on the line is ignored.
                if (scan_int64(digits, eol, &version) != digits) {
                    out->FormatVersion = clamp_to_int32(version);
                }
            }
        }
        q = next;
    }
    return end;
}

ZEMBRA_NAMESPACE_END
