// zembra_full_arrays: which arrays a parse may have left elements out of
// for lack of room.
//
// The engine never writes past an array's capacity: it refuses the line
// that needs more (one more RejectedLines), or, for the default velocity
// presets, leaves them out when fewer than three fit. So an array can only
// have lost elements when the input can need more than its capacity, and
// only when the parse shows it ran out: a rejected line; for the arrays
// whose count only grows (breaks, colours, timing points, hit objects) also
// a count that reached the capacity; for the presets none written. Sliders,
// path points and segments give a refused slider's elements back, so their
// counts say nothing.
#include "zembra_host.h"

namespace {

bool wanted(ZembraSectionMask sections, unsigned id) { return (sections & ZEMBRA_SECTION_BIT(id)) != 0; }

}  // namespace

extern "C" uint32_t zembra_full_arrays(const ZembraBeatmap* map, const ZembraCapacities* capacities,
                                       const char* data, uint64_t size, ZembraSectionMask sections) {
    if (map == nullptr || capacities == nullptr || (data == nullptr && size != 0)) return 0;
    const bool rejected = map->RejectedLines != 0;
    const bool presets_missing = wanted(sections, ZEMBRA_SECTION_EDITOR) && map->VelocityPresets.count == 0 &&
                                 capacities->VelocityPresets < 3;
    if (!rejected && !presets_missing) return 0;

    ZembraCapacities needed;
    zembra_size_arrays(data, size, sections, &needed);
    // Whether a count reached its capacity: what an array whose count only
    // grows shows when it ran out.
    auto reached = [](uint64_t count, uint64_t capacity) { return count >= capacity; };
    const struct {
        uint64_t capacity, needed;
        bool ran_out;
    } arrays[] = {
        {capacities->Breaks, needed.Breaks, rejected && reached(map->Breaks.count, capacities->Breaks)},
        {capacities->ComboColours, needed.ComboColours,
         rejected && reached(map->ComboColours.count, capacities->ComboColours)},
        {capacities->TimingPoints, needed.TimingPoints,
         rejected && reached(map->TimingPoints.count, capacities->TimingPoints)},
        {capacities->HitObjects, needed.HitObjects, rejected && reached(map->HitObjects.count, capacities->HitObjects)},
        {capacities->Sliders, needed.Sliders, rejected},
        {capacities->PathSegments, needed.PathSegments, rejected},
        {capacities->PathPoints, needed.PathPoints, rejected},
        {capacities->VelocityPresets, needed.VelocityPresets, rejected || map->VelocityPresets.count == 0},
    };
    uint32_t full = 0;
    for (unsigned i = 0; i < sizeof arrays / sizeof arrays[0]; ++i) {
        if (arrays[i].needed > arrays[i].capacity && arrays[i].ran_out) full |= 1u << i;
    }
    return full;
}
