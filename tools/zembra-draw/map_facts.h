// What the pictures need to know about a parsed map beyond its records:
// the kind of each object, combo numbers and colours, counts, and the time
// the map spans.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "zembra_engine.h"

namespace zembra_draw {

enum class ObjectKind { Circle, Slider, Spinner, Hold };

// By the object's slider record first, then its type bits (8 spinner,
// 128 hold); anything else is drawn as a circle.
ObjectKind kind_of(const zembra::HitObject& object);

// The object's number within its combo (from 1) and the index of its combo
// colour in a palette of `colours` entries.
struct ComboMark {
    uint32_t number;
    uint32_t colour;
};

// A combo starts at the first object and at every object with NewCombo set;
// each start advances the colour by 1 + ComboSkip, cycling through the
// palette (the first combo takes colour ComboSkip).
std::vector<ComboMark> combo_marks(std::span<const zembra::HitObject> objects, uint32_t colours);

// The map's combo colours, or when it has none a default set that stays
// apart for colour-blind readers.
std::vector<uint32_t> combo_palette(std::span<const zembra::ComboColour> colours);

struct KindCounts {
    uint64_t circles = 0, sliders = 0, spinners = 0, holds = 0;
};
KindCounts count_kinds(std::span<const zembra::HitObject> objects);

// A span of time in milliseconds.
struct TimeRange {
    double begin, end;
    bool contains(double t) const { return t >= begin && t <= end; }
};

// Times beyond this many ms either way (about 46 days) are held at it: an
// absurd time in a file then stretches the timeline, but cannot overflow its
// arithmetic.
inline constexpr double kFarMs = 4e9;

// From 0 (or the earliest event before it) to the last object's end, timing
// point or break end; at least one second long.
TimeRange map_time_range(const zembra::Beatmap& map);

// The window drawn on the playfield when the caller gives no bound: the
// ten seconds from the first object (the whole map when it is shorter).
// A bound given alone keeps the ten-second width on its side.
inline constexpr double kDefaultWindowMs = 10000.0;
TimeRange choose_window(std::span<const zembra::HitObject> objects, const double* from, const double* to);

}  // namespace zembra_draw
