// The sections by name, for the tools and the bindings: the names, masks
// from names, and which section a line opens, all from the format's own list.
#include <cstring>
#include <string_view>

#include "format/line_rules.h"
#include "format/section_names.h"
#include "zembra_host.h"

namespace {

using zembra_host::kSectionNames;

std::string_view section_name(unsigned id) {
    return id >= 1 && id <= kSectionNames.size() ? kSectionNames[id - 1] : std::string_view();
}

}  // namespace

extern "C" const char* zembra_section_name(int id) {
    const std::string_view name = id > 0 ? section_name(static_cast<unsigned>(id)) : std::string_view();
    return name.empty() ? nullptr : name.data();  // NUL-terminated in the table
}

extern "C" int zembra_section_mask_from_names(const char* names, zembra::SectionMask* mask) {
    if (names == nullptr || mask == nullptr) return 0;
    zembra::SectionMask result = 0;
    const char* p = names;
    for (;;) {
        const char* comma = std::strchr(p, ',');
        const size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        if (length == 3 && std::memcmp(p, "all", 3) == 0) {
            result |= ZEMBRA_ALL_SECTIONS;
        } else if (length != 0) {
            bool found = false;
            for (unsigned id = 1; id <= kSectionNames.size(); ++id) {
                if (section_name(id) == std::string_view(p, length)) {
                    result |= ZEMBRA_SECTION_BIT(id);
                    found = true;
                }
            }
            if (!found) return 0;
        }
        if (comma == nullptr) break;
        p = comma + 1;
    }
    *mask = result;
    return 1;
}

extern "C" int zembra_section_of_line(const char* line, uint64_t size) {
    if (line == nullptr || size == 0) return 0;
    const char* const eol = line + size;
    if (!zembra_host::is_section_header(line, eol)) return 0;
    // Known only when the whole line, untrimmed, is one of the header texts.
    const std::string_view text(line, static_cast<size_t>(size));
    for (const zembra_host::SectionHeaderText& h : zembra_host::kSectionHeaders) {
        if (std::string_view(h.text, h.length) == text) return h.id;
    }
    return ZEMBRA_SECTION_UNKNOWN;
}
