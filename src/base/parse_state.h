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

// Vector constants for the hit-object readers, filled by the driver each
// time a [HitObjects] section is dispatched.
struct alignas(32) ScanConstants {
    uint8_t Comma[32];        // ',' x 32
    uint8_t Colon[32];        // ':' x 32
    uint8_t Pipe[32];         // '|' x 32
    uint8_t Zero[32];         // '0' x 32
    uint8_t ByteWeights[16];  // (10, 1) x 4, then 8 zero bytes
    uint8_t WordWeights[16];  // 16-bit (100, 1) x 2, then 8 zero bytes
};
static_assert(sizeof(ScanConstants) == 160);

struct PendingApproachRate {
    double Value;
    uint8_t Present;
};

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
    struct ScanConstants ScanConstants;
};

void fill_scan_constants(ScanConstants* c);

ZEMBRA_NAMESPACE_END
