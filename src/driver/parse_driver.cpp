#include "parse_driver.h"

#include <array>

#include "../hitobjects/hit_object_reader.h"
#include "../sections/section_readers.h"
#include "header_reader.h"
#include "../base/line_scan.h"
#include "../base/parse_state.h"
#include "section_table.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr SectionMask kKnownSectionBits = 0x1FEu;  // bits 1..8
constexpr double kDefaultVelocityPresets[3] = {0.75, 1.0, 1.5};

// Every section reader behind one signature, so the dispatch is a table.
using SectionReader = const char* (*)(const char* begin, const char* end, Beatmap* out,
                                      ParseState* state);

const char* dispatch_general(const char* b, const char* e, Beatmap* out, ParseState*) {
    return read_general_section(b, e, out);
}
const char* dispatch_editor(const char* b, const char* e, Beatmap* out, ParseState* s) {
    return read_editor_section(b, e, &s->PresetsSeen, out, &s->PresetCount);
}
const char* dispatch_metadata(const char* b, const char* e, Beatmap* out, ParseState*) {
    return read_metadata_section(b, e, out);
}
const char* dispatch_difficulty(const char* b, const char* e, Beatmap* out, ParseState* s) {
    return read_difficulty_section(b, e, &s->PendingApproachRate, out);
}
const char* dispatch_events(const char* b, const char* e, Beatmap* out, ParseState* s) {
    return read_events_section(out, &s->BreakCount, b, e, s->TimeOffset);
}
const char* dispatch_timing_points(const char* b, const char* e, Beatmap* out, ParseState* s) {
    return read_timing_points(out, &s->TimingPointCount, b, e, s->TimeOffset);
}
const char* dispatch_colours(const char* b, const char* e, Beatmap* out, ParseState* s) {
    return read_colours_section(b, e, out, &s->ColourCount);
}
const char* dispatch_hit_objects(const char* b, const char* e, Beatmap* out, ParseState* s) {
    fill_scan_constants(&s->ScanConstants);
    return read_hit_objects(out, &s->ElementCounts, b, e, &s->ScanConstants, s->TimeOffset);
}
const char* dispatch_unknown(const char* b, const char* e, Beatmap*, ParseState*) {
    return skip_section(b, e);
}

// Indexed by SectionId.
constexpr std::array<SectionReader, 10> kSectionReaders = {
    nullptr,           dispatch_general,       dispatch_editor,
    dispatch_metadata, dispatch_difficulty,    dispatch_events,
    dispatch_timing_points, dispatch_colours,  dispatch_hit_objects,
    dispatch_unknown,
};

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
    const double lo = mode == 3 ? 1.0 : 0.0;
    const double hi = mode == 3 ? 18.0 : 10.0;
    if (cs > hi) return hi;
    if (cs < lo) return lo;
    return cs;  // NaN included
}

void finish(Beatmap* out, const ParseState& s) {
    out->ApproachRate =
        s.PendingApproachRate.Present ? s.PendingApproachRate.Value : out->OverallDifficulty;
    out->CircleSize = clamp_circle_size(out->CircleSize, out->Mode);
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

void fill_scan_constants(ScanConstants* c) {
    for (size_t i = 0; i < 32; ++i) {
        c->Comma[i] = ',';
        c->Colon[i] = ':';
        c->Pipe[i] = '|';
        c->Zero[i] = '0';
    }
    for (size_t i = 0; i < 16; ++i) {
        c->ByteWeights[i] = i < 8 ? (i % 2 == 0 ? 10 : 1) : 0;
        c->WordWeights[i] = 0;
    }
    // 16-bit little-endian 100, 1, 100, 1.
    c->WordWeights[0] = 100;
    c->WordWeights[2] = 1;
    c->WordWeights[4] = 100;
    c->WordWeights[6] = 1;
}

void parse(const StrView* input, Beatmap* out, const SectionMask* sections) {
    const SectionMask mask = *sections;
    if (input->size == 0) {
        finish_empty_input(out, mask);
        return;
    }
    const char* p = input->data;
    const char* const end = p + input->size;
    if (input->size >= 3 && static_cast<unsigned char>(p[0]) == 0xEF &&
        static_cast<unsigned char>(p[1]) == 0xBB && static_cast<unsigned char>(p[2]) == 0xBF) {
        p += 3;
    }
    p = read_header(p, end, out);

    ParseState state{};
    state.TimeOffset = out->FormatVersion < 5 ? 24 : 0;
    state.Requested = mask;
    state.Remaining = mask & kKnownSectionBits;

    // p always stands on the first byte of a section header line here.
    while (p < end) {
        const char* eol = find_line_end(p, end);
        const char* body = next_line(eol, end);
        const SectionId id = identify_section(p, eol);
        if (requested(state.Requested, id)) {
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
