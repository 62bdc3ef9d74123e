// The sections of the file: their names, ids and header lines.
//
// The names are the one list: the engine's header table, the helper's
// sizing, the section masks the tools take and the names the helper exports
// to the bindings (zembra_section_name) all come from it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "format_namespace.h"
#include "zembra_engine.h"

ZEMBRA_FORMAT_BEGIN

// Indexed by section id - 1: the eight known sections in id order, then the
// name that stands for every other section (the unknown-section bit of a
// mask). Each is NUL-terminated in storage.
inline constexpr std::array<std::string_view, 9> kSectionNames = {
    "General", "Editor", "Metadata", "Difficulty", "Events", "TimingPoints", "Colours", "HitObjects", "Unknown",
};
inline constexpr size_t kKnownSectionCount = 8;
static_assert(ZEMBRA_SECTION_GENERAL == 1 && ZEMBRA_SECTION_HIT_OBJECTS == kKnownSectionCount &&
                  ZEMBRA_SECTION_UNKNOWN == kSectionNames.size(),
              "section ids are 1 to 8 in the order of the names, then unknown");

// A known section's header line: its name in brackets and nothing else,
// compared byte for byte (trailing blanks make it an unknown section).
struct SectionHeaderText {
    char text[16];
    size_t length;
    ZembraSectionId id;
};

consteval std::array<SectionHeaderText, kKnownSectionCount> section_header_texts() {
    std::array<SectionHeaderText, kKnownSectionCount> headers{};
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string_view name = kSectionNames[i];
        SectionHeaderText& h = headers[i];
        h.text[0] = '[';
        for (size_t j = 0; j < name.size(); ++j) h.text[j + 1] = name[j];
        h.text[name.size() + 1] = ']';
        h.length = name.size() + 2;
        h.id = static_cast<ZembraSectionId>(i + 1);
    }
    return headers;
}

// In id order, General first and HitObjects last.
inline constexpr std::array<SectionHeaderText, kKnownSectionCount> kSectionHeaders = section_header_texts();

consteval size_t longest_section_header() {
    size_t n = 0;
    for (const SectionHeaderText& h : kSectionHeaders) n = h.length > n ? h.length : n;
    return n;
}

// No longer header line can name a known section.
inline constexpr size_t kLongestSectionHeader = longest_section_header();
static_assert(kLongestSectionHeader < sizeof(SectionHeaderText{}.text));

ZEMBRA_FORMAT_END
