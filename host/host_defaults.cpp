// The values hosts give members that a file may leave unset, and the section
// names the tools and bindings take.
#include <cstring>

#include "zembra_host.h"

extern "C" const char* zembra_host_version(void) {
// Two levels are needed: the outer macro expands its argument to the number before the inner one
// turns it into text. Applying # directly would give the macro's name.
#define ZEMBRA_STR2(x) #x
#define ZEMBRA_STR(x) ZEMBRA_STR2(x)
    return ZEMBRA_STR(ZEMBRA_HOST_VERSION_MAJOR) "." ZEMBRA_STR(ZEMBRA_HOST_VERSION_MINOR) "." ZEMBRA_STR(
        ZEMBRA_HOST_VERSION_PATCH);
#undef ZEMBRA_STR
#undef ZEMBRA_STR2
}

extern "C" void zembra_set_defaults(zembra::Beatmap* map) {
    // Wipes the whole record, so call this before storing anything in it. Members not set below
    // stay zero.
    std::memset(static_cast<void*>(map), 0, sizeof *map);
    map->FormatVersion = 14;
    map->PreviewTime = -1;
    map->Countdown = 1;
    map->SampleSet = 1;
    map->SampleVolume = 100;
    map->StackLeniency = 0.7;
    map->HPDrainRate = 5.0;
    map->CircleSize = 5.0;
    map->OverallDifficulty = 5.0;
    map->ApproachRate = 5.0;
    map->SliderMultiplier = 1.4;
    map->SliderTickRate = 1.0;
    map->DistanceSpacing = 1.0;
    map->BeatDivisor = 4;
    map->GridSize = 4;
    map->TimelineZoom = 1.0;
    map->BeatmapID = -1;
    map->BeatmapSetID = -1;
}

// Takes a comma-separated list, matched by whole name and exact case. An unknown name returns 0
// and leaves *mask untouched, because the result is stored only at the end.
extern "C" int zembra_section_mask_from_names(const char* names, zembra::SectionMask* mask) {
    static const char* const kNames[] = {"General", "Editor", "Metadata", "Difficulty", "Events",
                                         "TimingPoints", "Colours", "HitObjects", "Unknown"};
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
            // Ids start at 1 and kNames at 0, so the table must keep the order of the section ids:
            // "Colours" at index 6 gives id 7.
            for (unsigned id = 1; id <= 9; ++id) {
                if (std::strlen(kNames[id - 1]) == length && std::memcmp(kNames[id - 1], p, length) == 0) {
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
