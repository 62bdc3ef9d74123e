// zembra_size_arrays: capacities from the per-section tallies.
#include <algorithm>

#include "section_tally.h"
#include "zembra_host.h"

namespace {

bool wanted(zembra::SectionMask sections, zembra::SectionId id) { return (sections & ZEMBRA_SECTION_BIT(id)) != 0; }

}  // namespace

extern "C" void zembra_size_arrays(const char* data, uint64_t size, zembra::SectionMask sections,
                                   ZembraCapacities* capacities) {
    zembra_host::InputTally tally;
    zembra_host::tally_input(data, size, &tally);
    const auto& events = tally.sections[zembra::SectionEvents];
    const auto& colours = tally.sections[zembra::SectionColours];
    const auto& timing = tally.sections[zembra::SectionTimingPoints];
    const auto& objects = tally.sections[zembra::SectionHitObjects];
    const auto& editor = tally.sections[zembra::SectionEditor];

    ZembraCapacities c{};
    // Breaks, colours, timing points and hit objects: one element per
    // non-empty line of their section at most.
    if (wanted(sections, zembra::SectionEvents)) c.Breaks = events.line_starts;
    if (wanted(sections, zembra::SectionColours)) c.ComboColours = colours.line_starts;
    if (wanted(sections, zembra::SectionTimingPoints)) c.TimingPoints = timing.line_starts;
    if (wanted(sections, zembra::SectionHitObjects)) {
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
    if (wanted(sections, zembra::SectionEditor)) c.VelocityPresets = std::max<uint64_t>(3, editor.commas + 1);
    *capacities = c;
}

extern "C" uint64_t zembra_capacity_bytes(const ZembraCapacities* c) {
    return c->Breaks * sizeof(zembra::BreakPeriod) + c->ComboColours * sizeof(zembra::ComboColour) +
           c->TimingPoints * sizeof(zembra::TimingPoint) + c->HitObjects * sizeof(zembra::HitObject) +
           c->Sliders * sizeof(zembra::Slider) + c->PathSegments * sizeof(zembra::PathSegment) +
           c->PathPoints * sizeof(zembra::PathPoint) + c->VelocityPresets * sizeof(double);
}

extern "C" void zembra_attach_arrays(zembra::Beatmap* map, const ZembraCapacities* c, void* block) {
    // The 8-byte-aligned element types first, then the 4-byte ones.
    char* at = static_cast<char*>(block);
    auto take = [&at](uint64_t count, size_t element) {
        char* here = at;
        at += count * element;
        return here;
    };
    map->Breaks = {reinterpret_cast<zembra::BreakPeriod*>(take(c->Breaks, sizeof(zembra::BreakPeriod))), c->Breaks};
    map->TimingPoints = {reinterpret_cast<zembra::TimingPoint*>(take(c->TimingPoints, sizeof(zembra::TimingPoint))),
                         c->TimingPoints};
    map->HitObjects = {reinterpret_cast<zembra::HitObject*>(take(c->HitObjects, sizeof(zembra::HitObject))),
                       c->HitObjects};
    map->Sliders = {reinterpret_cast<zembra::Slider*>(take(c->Sliders, sizeof(zembra::Slider))), c->Sliders};
    map->VelocityPresets = {reinterpret_cast<double*>(take(c->VelocityPresets, sizeof(double))),
                            c->VelocityPresets};
    map->PathSegments = {reinterpret_cast<zembra::PathSegment*>(take(c->PathSegments, sizeof(zembra::PathSegment))),
                         c->PathSegments};
    map->PathPoints = {reinterpret_cast<zembra::PathPoint*>(take(c->PathPoints, sizeof(zembra::PathPoint))),
                       c->PathPoints};
    map->ComboColours = {reinterpret_cast<zembra::ComboColour*>(take(c->ComboColours, sizeof(zembra::ComboColour))),
                         c->ComboColours};
}
