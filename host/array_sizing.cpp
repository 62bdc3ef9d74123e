// zembra_size_arrays: capacities from the per-section tallies.
#include <algorithm>

#include "section_tally.h"
#include "zembra_host.h"

namespace {

bool wanted(SectionMask sections, SectionId id) { return (sections & ZEMBRA_SECTION_BIT(id)) != 0; }

}  // namespace

extern "C" void zembra_size_arrays(const char* data, uint64_t size, SectionMask sections,
                                   ZembraCapacities* capacities) {
    zembra_host::InputTally tally;
    zembra_host::tally_input(data, size, &tally);
    const auto& events = tally.sections[SectionEvents];
    const auto& colours = tally.sections[SectionColours];
    const auto& timing = tally.sections[SectionTimingPoints];
    const auto& objects = tally.sections[SectionHitObjects];
    const auto& editor = tally.sections[SectionEditor];

    ZembraCapacities c{};
    // Breaks, colours, timing points and hit objects: one element per
    // non-empty line of their section at most.
    if (wanted(sections, SectionEvents)) c.Breaks = events.line_starts;
    if (wanted(sections, SectionColours)) c.ComboColours = colours.line_starts;
    if (wanted(sections, SectionTimingPoints)) c.TimingPoints = timing.line_starts;
    if (wanted(sections, SectionHitObjects)) {
        c.HitObjects = objects.line_starts;
        // Every slider has its own curve letter on its own line.
        c.Sliders = std::min(objects.line_starts, objects.curve_letters);
        // Every point follows its own '|'; a slider that is given up later
        // has written its points below the '|' bytes seen so far.
        c.PathPoints = objects.pipes;
        // Segments are written from format version 128 on. A slider with
        // segments has one per curve letter after a '|', plus its last run,
        // which needs such a letter or a degree ('B' and a digit) after its
        // first letter; and every segment has a letter of its own.
        if (tally.typed_paths) {
            c.PathSegments = std::min(objects.curve_letters,
                                      2 * objects.letters_after_pipe + objects.degree_starts);
        }
    }
    // A presets line holds at most one item more than it has commas, and the
    // engine's default list needs three.
    if (wanted(sections, SectionEditor)) c.VelocityPresets = std::max<uint64_t>(3, editor.commas + 1);
    *capacities = c;
}

extern "C" uint64_t zembra_capacity_bytes(const ZembraCapacities* c) {
    return c->Breaks * sizeof(BreakPeriod) + c->ComboColours * sizeof(ComboColour) +
           c->TimingPoints * sizeof(TimingPoint) + c->HitObjects * sizeof(HitObject) +
           c->Sliders * sizeof(Slider) + c->PathSegments * sizeof(PathSegment) +
           c->PathPoints * sizeof(PathPoint) + c->VelocityPresets * sizeof(double);
}

extern "C" void zembra_attach_arrays(Beatmap* map, const ZembraCapacities* c, void* block) {
    // The 8-byte-aligned element types first, then the 4-byte ones.
    char* at = static_cast<char*>(block);
    auto take = [&at](uint64_t count, size_t element) {
        char* here = at;
        at += count * element;
        return here;
    };
    map->Breaks = {reinterpret_cast<BreakPeriod*>(take(c->Breaks, sizeof(BreakPeriod))), c->Breaks};
    map->TimingPoints = {reinterpret_cast<TimingPoint*>(take(c->TimingPoints, sizeof(TimingPoint))),
                         c->TimingPoints};
    map->HitObjects = {reinterpret_cast<HitObject*>(take(c->HitObjects, sizeof(HitObject))), c->HitObjects};
    map->Sliders = {reinterpret_cast<Slider*>(take(c->Sliders, sizeof(Slider))), c->Sliders};
    map->VelocityPresets = {reinterpret_cast<double*>(take(c->VelocityPresets, sizeof(double))),
                            c->VelocityPresets};
    map->PathSegments = {reinterpret_cast<PathSegment*>(take(c->PathSegments, sizeof(PathSegment))),
                         c->PathSegments};
    map->PathPoints = {reinterpret_cast<PathPoint*>(take(c->PathPoints, sizeof(PathPoint))), c->PathPoints};
    map->ComboColours = {reinterpret_cast<ComboColour*>(take(c->ComboColours, sizeof(ComboColour))),
                         c->ComboColours};
}
