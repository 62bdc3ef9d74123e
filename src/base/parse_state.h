// Per-call state of one parse, on the driver's stack. Readers receive
// pointers to the members they update.
#pragma once

#include <cstdint>

#include "engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Running element counts of the hit-object readers, in this order.
struct ElementCounts {
    uint64_t HitObjects;
    uint64_t Sliders;
    uint64_t PathSegments;
    uint64_t PathPoints;
};

struct PendingApproachRate {
    double Value;
    uint8_t Present;
};

struct ParseState;

// The type of every section reader, so that the driver's dispatch is a table
// of the readers themselves. A reader starts at the first byte after its
// section header line and returns the first byte of the next section header
// line, or end.
using SectionReader = const char*(const char* begin, const char* end, Beatmap* out,
                                  ParseState* state);

struct ParseState {
    SectionMask Requested;
    SectionMask Remaining;
    int32_t TimeOffset;
    uint8_t PresetsSeen;
    uint64_t PresetCount;
    uint64_t BreakCount;
    uint64_t ColourCount;
    uint64_t TimingPointCount;
    // The elaborated specifiers let each member carry its type's name.
    struct PendingApproachRate PendingApproachRate;
    struct ElementCounts ElementCounts;
};

ZEMBRA_NAMESPACE_END
