// The constant lookup tables of the key-value sections, the [Events] type
// field and the enumeration names of [General].
//
// Each table is built by constexpr code from its key list: the FNV-1a hash of
// every key, the slot array (smallest power of two >= 2N, linear probing in
// entry order) and the longest key length. Nothing here is typed in but the
// keys themselves; the static assertions pin the shapes the file format's
// tables are known to have, and that every entry is reachable by a probe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../base/fnv_table.h"
#include "section_handlers.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

template <typename Handler>
struct KeyEntry {
    const char* text;
    uint64_t length;
    Handler handler;
    uint32_t hash;
};

// entries in list order; slots hold 0 (empty) or the 1-based entry number.
template <typename Handler, size_t N>
struct KeyTable {
    std::array<KeyEntry<Handler>, N> entries;
    std::array<uint64_t, slots_for(N)> slots;
    uint64_t longest;
};

struct NameEntry {
    const char* text;
    uint64_t length;
    int32_t value;
    uint32_t hash;
};

// Enumeration names: the KeyTable shape with a fixed 8 slots.
inline constexpr size_t kNameSlots = 8;

template <size_t N>
struct NameTable {
    std::array<NameEntry, N> entries;
    std::array<uint64_t, kNameSlots> slots;
    uint64_t longest;
};

template <typename Handler>
struct KeySource {
    const char* text;
    Handler handler;
};

struct NameSource {
    const char* text;
    int32_t value;
};

template <typename Handler, size_t N>
consteval KeyTable<Handler, N> make_key_table(const KeySource<Handler> (&keys)[N]) {
    KeyTable<Handler, N> table{};
    std::array<uint32_t, N> hashes{};
    for (size_t i = 0; i < N; ++i) {
        const size_t n = std::string_view(keys[i].text).size();
        hashes[i] = fnv1a(keys[i].text, n);
        table.entries[i] = {keys[i].text, n, keys[i].handler, hashes[i]};
        if (n > table.longest) table.longest = n;
    }
    table.slots = place_in_slots<slots_for(N)>(hashes);
    return table;
}

template <size_t N>
consteval NameTable<N> make_name_table(const NameSource (&names)[N]) {
    NameTable<N> table{};
    std::array<uint32_t, N> hashes{};
    for (size_t i = 0; i < N; ++i) {
        const size_t n = std::string_view(names[i].text).size();
        hashes[i] = fnv1a(names[i].text, n);
        table.entries[i] = {names[i].text, n, names[i].value, hashes[i]};
        if (n > table.longest) table.longest = n;
    }
    table.slots = place_in_slots<kNameSlots>(hashes);
    return table;
}

// The entry whose key equals `key` byte for byte, or nullptr. A key longer
// than every key of the table is turned away before hashing.
template <typename Handler, size_t N>
constexpr const KeyEntry<Handler>* lookup_key(const KeyTable<Handler, N>& table, StrView key) {
    if (key.size > table.longest) return nullptr;
    const ptrdiff_t i = probe_slots(table.entries, table.slots, key.data, static_cast<size_t>(key.size));
    return i < 0 ? nullptr : &table.entries[static_cast<size_t>(i)];
}

template <size_t N>
constexpr const NameEntry* lookup_name(const NameTable<N>& table, StrView name) {
    if (name.size > table.longest) return nullptr;
    const ptrdiff_t i = probe_slots(table.entries, table.slots, name.data, static_cast<size_t>(name.size));
    return i < 0 ? nullptr : &table.entries[static_cast<size_t>(i)];
}

// True when a probe for every entry's own text lands on that entry.
template <typename Table>
consteval bool every_entry_reachable(const Table& table) {
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const auto& e = table.entries[i];
        if (probe_slots(table.entries, table.slots, e.text, e.length) !=
            static_cast<ptrdiff_t>(i)) {
            return false;
        }
    }
    return true;
}

template <typename Table>
consteval bool has_shape(const Table& table, size_t n, size_t s, uint64_t longest) {
    return table.entries.size() == n && table.slots.size() == s && table.longest == longest;
}

// ---- [General] ----
inline constexpr auto kGeneralKeys = make_key_table<KeyHandler>({
    {"AudioFilename", &parse_text_key<&Beatmap::AudioFilename>},
    {"AudioLeadIn", &parse_int_key<&Beatmap::AudioLeadIn>},
    {"PreviewTime", &parse_preview_time},
    {"CountdownOffset", &parse_int_key<&Beatmap::CountdownOffset>},
    {"Countdown", &parse_countdown},
    {"SampleSet", &parse_sample_set},
    {"SampleVolume", &parse_int_key<&Beatmap::SampleVolume>},
    {"SamplesMatchPlaybackRate", &parse_flag_key<&Beatmap::SamplesMatchPlaybackRate>},
    {"StackLeniency", &parse_stack_leniency},
    {"Mode", &parse_mode},
    {"LetterboxInBreaks", &parse_flag_key<&Beatmap::LetterboxInBreaks>},
    {"WidescreenStoryboard", &parse_flag_key<&Beatmap::WidescreenStoryboard>},
    {"EpilepsyWarning", &parse_flag_key<&Beatmap::EpilepsyWarning>},
    {"SpecialStyle", &parse_flag_key<&Beatmap::SpecialStyle>},
    {"UseSkinSprites", &parse_use_skin_sprites},
    {"OverlayPosition", &parse_text_key<&Beatmap::OverlayPosition>},
    {"SkinPreference", &parse_text_key<&Beatmap::SkinPreference>},
});
static_assert(has_shape(kGeneralKeys, 17, 64, 24));
static_assert(every_entry_reachable(kGeneralKeys));

// ---- [Metadata] ----
inline constexpr auto kMetadataKeys = make_key_table<KeyHandler>({
    {"TitleUnicode", &parse_text_key<&Beatmap::TitleUnicode>},
    {"Title", &parse_text_key<&Beatmap::Title>},
    {"ArtistUnicode", &parse_text_key<&Beatmap::ArtistUnicode>},
    {"Artist", &parse_text_key<&Beatmap::Artist>},
    {"Creator", &parse_text_key<&Beatmap::Creator>},
    {"Version", &parse_text_key<&Beatmap::Version>},
    {"Source", &parse_text_key<&Beatmap::Source>},
    {"Tags", &parse_text_key<&Beatmap::Tags>},
    {"BeatmapSetID", &parse_int_key<&Beatmap::BeatmapSetID>},
    {"BeatmapID", &parse_int_key<&Beatmap::BeatmapID>},
});
static_assert(has_shape(kMetadataKeys, 10, 32, 13));
static_assert(every_entry_reachable(kMetadataKeys));

// ---- [Difficulty]; "ApproachRate" is matched by the section reader. ----
inline constexpr auto kDifficultyKeys = make_key_table<KeyHandler>({
    {"HPDrainRate", &parse_hp_drain_rate},
    {"CircleSize", &parse_circle_size},
    {"OverallDifficulty", &parse_overall_difficulty},
    {"SliderMultiplier", &parse_slider_multiplier},
    {"SliderTickRate", &parse_slider_tick_rate},
});
static_assert(has_shape(kDifficultyKeys, 5, 16, 17));
static_assert(every_entry_reachable(kDifficultyKeys));

// ---- [Editor]; "VelocityPresets" is matched by the section reader. ----
inline constexpr auto kEditorKeys = make_key_table<KeyHandler>({
    {"Bookmarks", &parse_text_key<&Beatmap::Bookmarks>},
    {"DistanceSpacing", &parse_distance_spacing},
    {"BeatDivisor", &parse_beat_divisor},
    {"GridSize", &parse_int_key<&Beatmap::GridSize>},
    {"TimelineZoom", &parse_timeline_zoom},
});
static_assert(has_shape(kEditorKeys, 5, 16, 15));
static_assert(every_entry_reachable(kEditorKeys));

// ---- [Events]: the first comma-separated field of a line. ----
inline constexpr auto kEventTypes = make_key_table<EventHandler>({
    {"0", &parse_background_event},
    {"1", &parse_video_event},
    {"Video", &parse_video_event},
    {"2", &parse_break_event},
    {"Break", &parse_break_event},
});
static_assert(has_shape(kEventTypes, 5, 16, 5));
static_assert(every_entry_reachable(kEventTypes));

// ---- Enumeration names of [General] "Countdown" and "SampleSet". ----
inline constexpr auto kCountdownNames = make_name_table({
    {"None", 0},
    {"Normal", 1},
    {"HalfSpeed", 2},
    {"DoubleSpeed", 3},
});
static_assert(has_shape(kCountdownNames, 4, 8, 11));
static_assert(every_entry_reachable(kCountdownNames));

inline constexpr auto kSampleSetNames = make_name_table({
    {"None", 0},
    {"Normal", 1},
    {"Soft", 2},
    {"Drum", 3},
});
static_assert(has_shape(kSampleSetNames, 4, 8, 6));
static_assert(every_entry_reachable(kSampleSetNames));

ZEMBRA_NAMESPACE_END
