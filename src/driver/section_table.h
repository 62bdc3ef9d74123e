// The section header texts and their ids (format/section_names.h), as a
// 16-slot FNV-1a table.
#pragma once

#include <array>

#include "../base/fnv_table.h"
#include "../format/section_names.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

struct SectionEntry {
    const char* text;
    uint64_t length;
    SectionId id;
    uint32_t hash;
};

// Entry order fixes the probe placement: General first, HitObjects last.
consteval std::array<SectionEntry, kKnownSectionCount> section_entries() {
    std::array<SectionEntry, kKnownSectionCount> entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
        const SectionHeaderText& h = kSectionHeaders[i];
        entries[i] = {h.text, h.length, h.id, fnv1a(h.text, h.length)};
    }
    return entries;
}

inline constexpr std::array<SectionEntry, kKnownSectionCount> kSectionEntries = section_entries();

consteval std::array<uint32_t, kKnownSectionCount> section_hashes() {
    std::array<uint32_t, kKnownSectionCount> h{};
    for (size_t i = 0; i < h.size(); ++i) h[i] = kSectionEntries[i].hash;
    return h;
}

inline constexpr std::array<uint64_t, 16> kSectionSlots = place_in_slots<16>(section_hashes());

// The id of the header line [p, eol), untrimmed: Unknown unless it is exactly
// one of the eight texts. Only a line no longer than the longest text is
// hashed.
constexpr SectionId identify_section(const char* p, const char* eol) {
    const size_t n = static_cast<size_t>(eol - p);
    if (n > kLongestSectionHeader) return SectionUnknown;
    const ptrdiff_t i = probe_slots(kSectionEntries, kSectionSlots, p, n);
    return i < 0 ? static_cast<SectionId>(SectionUnknown) : kSectionEntries[static_cast<size_t>(i)].id;
}

ZEMBRA_NAMESPACE_END
