/*
 * Fills a Beatmap in one forward pass over the text. The lines ahead of the first section come
 * first, because the version found there decides the time offset handed to the readers. The pass
 * then moves from section header to section header, sending a requested section to its reader
 * through a table and jumping over the others. Running counts live in a ParseState on the stack,
 * and finish copies them to the output at the end.
 */
#include "parse_driver.h"

#include <array>

#include "../base/line_scan.h"
#include "../base/parse_state.h"
#include "../hitobjects/hit_object_reader.h"
#include "../sections/section_readers.h"
#include "header_reader.h"
#include "section_table.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr SectionMask kKnownSectionBits = 0x1FEu;  // bits 1..8
constexpr double kDefaultVelocityPresets[3] = {0.75, 1.0, 1.5};

// A requested section the engine does not know is passed over.
const char* read_unknown_section(const char* begin, const char* end, Beatmap*, ParseState*) {
    return skip_section(begin, end);
}

// Indexed by SectionId.
constexpr std::array<SectionReader*, 10> kSectionReaders = {
    nullptr,
    read_general_section,
    read_editor_section,
    read_metadata_section,
    read_difficulty_section,
    read_events_section,
    read_timing_points,
    read_colours_section,
    read_hit_objects,
    read_unknown_section,
};

// On entry count is taken as the room in items, so this must be asked before count is overwritten
// with the number of presets.
bool velocity_defaults_fit(const Beatmap* out) { return out->VelocityPresets.count >= 3; }

void write_velocity_defaults(Beatmap* out) {
    for (size_t i = 0; i < 3; ++i) out->VelocityPresets.items[i] = kDefaultVelocityPresets[i];
    out->VelocityPresets.count = 3;
}

bool requested(SectionMask mask, SectionId id) { return (mask & ZEMBRA_SECTION_BIT(id)) != 0; }

// The empty input: only the array counts are written.
void finish_empty_input(Beatmap* out, SectionMask mask) {
    if (requested(mask, SectionEditor) && velocity_defaults_fit(out)) {
        write_velocity_defaults(out);
    } else {
        out->VelocityPresets.count = 0;
    }
    out->Breaks.count = 0;
    out->ComboColours.count = 0;
    out->TimingPoints.count = 0;
    out->HitObjects.count = 0;
    out->Sliders.count = 0;
    out->PathSegments.count = 0;
    out->PathPoints.count = 0;
}

double clamp_circle_size(double cs, int32_t mode) {
    // Mode 3 has its own range: 12 stays 12 there but becomes 10 in other modes, while 0.5 is
    // raised to 1 only there.
    const double lo = mode == 3 ? 1.0 : 0.0;
    const double hi = mode == 3 ? 18.0 : 10.0;
    if (cs > hi) return hi;
    if (cs < lo) return lo;
    return cs;  // NaN included
}

void finish(Beatmap* out, const ParseState& s) {
    // Settled after the last section, so the fallback does not depend on which of the two values
    // came first in the input.
    out->ApproachRate =
        s.PendingApproachRate.Present ? s.PendingApproachRate.Value : out->OverallDifficulty;
    out->CircleSize = clamp_circle_size(out->CircleSize, out->Mode);
    // PresetsSeen decides rather than a zero PresetCount, so a list that was seen but came out
    // empty is not replaced by the defaults.
    if (requested(s.Requested, SectionEditor) && !s.PresetsSeen && velocity_defaults_fit(out)) {
        write_velocity_defaults(out);
    } else {
        out->VelocityPresets.count = s.PresetCount;
    }
    out->Breaks.count = s.BreakCount;
    out->ComboColours.count = s.ColourCount;
    out->TimingPoints.count = s.TimingPointCount;
    out->HitObjects.count = s.ElementCounts.HitObjects;
    out->Sliders.count = s.ElementCounts.Sliders;
    out->PathSegments.count = s.ElementCounts.PathSegments;
    out->PathPoints.count = s.ElementCounts.PathPoints;
}

}  // namespace

void parse(const StrView* input, Beatmap* out, const SectionMask* sections) {
    const SectionMask mask = *sections;
    if (input->size == 0) {
        finish_empty_input(out, mask);
        return;
    }
    const char* p = input->data;
    const char* const end = p + input->size;
    p = read_header(skip_byte_order_mark(p, end), end, out);

    ParseState state{};
    // Without a readable header, FormatVersion is still the caller's value, and that value picks
    // the offset.
    state.TimeOffset = out->FormatVersion < 5 ? 24 : 0;
    state.Requested = mask;
    // The bit for unknown sections is left out, so asking for them does not keep the pass going.
    state.Remaining = mask & kKnownSectionBits;

    // p always stands on the first byte of a section header line here.
    while (p < end) {
        const char* eol = find_line_end(p, end);
        const char* body = next_line(eol, end);
        const SectionId id = identify_section(p, eol);
        if (requested(state.Requested, id)) {
            // Dispatch tests Requested, which this loop does not clear, so a repeated section can
            // be read again. With only General requested, Remaining is 0 after it, and the next
            // header of another kind ends the pass.
            state.Remaining &= ~ZEMBRA_SECTION_BIT(id);
            p = kSectionReaders[id](body, end, out, &state);
        } else if ((state.Remaining) == 0) {
            break;  // nothing requested can follow: the rest is not looked at
        } else {
            p = skip_section(body, end);
        }
    }
    finish(out, state);
}

ZEMBRA_NAMESPACE_END
