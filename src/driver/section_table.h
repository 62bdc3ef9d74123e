// The section header texts and their ids, as a 16-slot FNV-1a table.
#pragma once

#include <array>
#include <string_view>

#include "../base/fnv_table.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

struct SectionEntry {
    const char* text;
    uint64_t length;
    SectionId id;
    uint32_t hash;
};

consteval SectionEntry make_section_entry(const char* text, SectionId id) {
    const size_t n = std::string_view(text).size();
    return {text, n, id, fnv1a(text, n)};
}

// Entry order fixes the probe placement: General first, HitObjects last.
inline constexpr std::array<SectionEntry, 8> kSectionEntries = {
    make_section_entry("[General]", SectionGeneral),
    make_section_entry("[Editor]", SectionEditor),
    make_section_entry("[Metadata]", SectionMetadata),
    make_section_entry("[Difficulty]", SectionDifficulty),
    make_section_entry("[Events]", SectionEvents),
    make_section_entry("[TimingPoints]", SectionTimingPoints),
    make_section_entry("[Colours]", SectionColours),
    make_section_entry("[HitObjects]", SectionHitObjects),
};

consteval std::array<uint32_t, 8> section_hashes() {
    std::array<uint32_t, 8> h{};
    for (size_t i = 0; i < h.size(); ++i) h[i] = kSectionEntries[i].hash;
    return h;
}

inline constexpr std::array<uint64_t, 16> kSectionSlots = place_in_slots<16>(section_hashes());

// "[TimingPoints]": no longer header can name a known section.
inline constexpr size_t kLongestSectionHeader = 14;

consteval size_t longest_section_text() {
    size_t n = 0;
    for (const SectionEntry& e : kSectionEntries) n = e.length > n ? e.length : n;
    return n;
}
static_assert(longest_section_text() == kLongestSectionHeader);

// The id of the header line [p, eol), untrimmed: Unknown unless it is exactly
// one of the eight texts.
constexpr SectionId identify_section(const char* p, const char* eol) {
    const size_t n = static_cast<size_t>(eol - p);
    if (n > kLongestSectionHeader) return SectionUnknown;
    const ptrdiff_t i = probe_slots(kSectionEntries, kSectionSlots, p, n);
    return i < 0 ? static_cast<SectionId>(SectionUnknown) : kSectionEntries[static_cast<size_t>(i)].id;
}

ZEMBRA_NAMESPACE_END
