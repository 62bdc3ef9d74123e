// The values hosts give members that a file may leave unset, and the
// helper's version.
#include <cstring>

#include "zembra_host.h"

extern "C" const char* zembra_host_version(void) { return ZEMBRA_HOST_VERSION_STRING; }

extern "C" void zembra_set_defaults(zembra::Beatmap* map) {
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
