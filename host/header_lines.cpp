/*
 * Walks the lines before the first section once, collecting the format header and version, and
 * lets the C entry point answer from that same walk after it has stepped over a byte-order mark.
 */
#include "header_lines.h"

#include <string_view>

#include "format/format_header.h"
#include "format/line_rules.h"
#include "zembra_host.h"

namespace zembra_host {

const char* line_end(const char* p, const char* end) {
    while (p < end && !is_line_end_byte(*p)) ++p;
    return p;
}

HeaderLines read_header_lines(const char* begin, const char* end) {
    HeaderLines h;
    h.first_section = walk_lines(begin, end, line_end, [&h](const char* line, const char* eol) {
        const std::string_view text(line, static_cast<size_t>(eol - line));
        const size_t at = text.find(kFormatHeader);
        if (at == std::string_view::npos) return;
        h.has_format_header = true;
        int32_t version;
        // A later readable number replaces an earlier one, and a header line without one leaves
        // the earlier version in place.
        if (read_format_version(line + at + kFormatHeader.size(), eol, &version)) {
            h.has_version = true;
            h.version = version;
        }
    });
    return h;
}

}  // namespace zembra_host

extern "C" int zembra_has_format_header(const char* data, uint64_t size) {
    if (data == nullptr || size == 0) return 0;
    const char* const end = data + size;
    return zembra_host::read_header_lines(zembra_host::skip_byte_order_mark(data, end), end).has_format_header;
}
