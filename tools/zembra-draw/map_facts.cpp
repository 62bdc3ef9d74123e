/*
 * Derives from the parsed records what the drawing needs: object kinds and their counts, combo
 * numbers and colours, and the time ranges. The functions share no state and work from their
 * arguments alone. The palette has to be chosen before the combo marks, because its size is the
 * cycle length that keeps each colour index inside it. Object times that are not finite are passed
 * over when a range is worked out.
 */
#include "map_facts.h"

#include <algorithm>
#include <cmath>

namespace zembra_draw {

ObjectKind kind_of(const zembra::HitObject& object) {
    if (object.SliderIndex >= 0) return ObjectKind::Slider;
    if (object.Type & 8) return ObjectKind::Spinner;
    if (object.Type & 128) return ObjectKind::Hold;
    return ObjectKind::Circle;
}

std::vector<ComboMark> combo_marks(std::span<const zembra::HitObject> objects, uint32_t colours) {
    std::vector<ComboMark> marks;
    marks.reserve(objects.size());
    uint64_t colour = 0;
    uint32_t number = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const zembra::HitObject& o = objects[i];
        if (i == 0 || o.NewCombo) {
            // The sum runs on without wrapping and is reduced only when a mark is stored. With
            // three colours, a first object with ComboSkip 1 takes colour 1, a new combo without a
            // skip takes 2, and a next one with ComboSkip 1 reaches 4, stored as 1.
            colour = i == 0 ? o.ComboSkip : colour + 1 + o.ComboSkip;
            number = 0;
        }
        ++number;
        marks.push_back({number, colours == 0 ? 0 : static_cast<uint32_t>(colour % colours)});
    }
    return marks;
}

std::vector<uint32_t> combo_palette(std::span<const zembra::ComboColour> colours) {
    if (!colours.empty()) return {colours.begin(), colours.end()};
    // Orange, sky blue, bluish green, reddish purple.
    return {0xE69F00, 0x56B4E9, 0x009E73, 0xCC79A7};
}

KindCounts count_kinds(std::span<const zembra::HitObject> objects) {
    KindCounts c;
    for (const zembra::HitObject& o : objects) {
        switch (kind_of(o)) {
            case ObjectKind::Circle: ++c.circles; break;
            case ObjectKind::Slider: ++c.sliders; break;
            case ObjectKind::Spinner: ++c.spinners; break;
            case ObjectKind::Hold: ++c.holds; break;
        }
    }
    return c;
}

TimeRange map_time_range(const zembra::Beatmap& map) {
    TimeRange r{0, 0};
    auto include = [&](double t) {
        if (!std::isfinite(t)) return;
        t = std::clamp(t, -kFarMs, kFarMs);
        r.begin = std::min(r.begin, t);
        r.end = std::max(r.end, t);
    };
    for (uint64_t i = 0; i < map.HitObjects.count; ++i) {
        include(map.HitObjects.items[i].Time);
        // A slider counts by its start alone; the other kinds also count by their EndTime.
        if (kind_of(map.HitObjects.items[i]) != ObjectKind::Slider) include(map.HitObjects.items[i].EndTime);
    }
    for (uint64_t i = 0; i < map.TimingPoints.count; ++i) include(map.TimingPoints.items[i].Time);
    for (uint64_t i = 0; i < map.Breaks.count; ++i) include(map.Breaks.items[i].EndTime);
    if (r.end - r.begin < 1000.0) r.end = r.begin + 1000.0;
    return r;
}

TimeRange choose_window(std::span<const zembra::HitObject> objects, const double* from, const double* to) {
    if (from != nullptr && to != nullptr) return {*from, *to};
    if (from != nullptr) return {*from, *from + kDefaultWindowMs};
    if (to != nullptr) return {*to - kDefaultWindowMs, *to};
    // The objects need not be in time order, as the smallest time is searched for. Without a
    // usable time the window is 0 to 10000 ms.
    double first = 0;
    bool any = false;
    for (const zembra::HitObject& o : objects) {
        if (!std::isfinite(o.Time)) continue;
        first = any ? std::min(first, o.Time) : o.Time;
        any = true;
    }
    return {first, first + kDefaultWindowMs};
}

}  // namespace zembra_draw
