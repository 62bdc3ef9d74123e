// A Beatmap with caller-owned arrays, as a careful host sets it up: every
// byte of the record starts as a sentinel, arrays get capacities, and each
// array is followed by canary elements that must survive every call.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "sentinels.h"
#include "zembra_engine.h"

namespace zembra_test {

struct Capacities {
    uint64_t breaks = 64;
    uint64_t colours = 64;
    uint64_t timing_points = 256;
    uint64_t hit_objects = 1024;
    uint64_t sliders = 512;
    uint64_t path_segments = 1024;
    uint64_t path_points = 4096;
    uint64_t velocity_presets = 16;

    static Capacities all(uint64_t n) {
        return {n, n, n, n, n, n, n, n};
    }
};

template <typename T>
struct GuardedArray {
    std::vector<T> storage;
    uint64_t capacity = 0;

    void reset(uint64_t cap) {
        capacity = cap;
        storage.assign(static_cast<size_t>(cap) + kCanaryElements, T{});
        std::memset(static_cast<void*>(storage.data()), kSentinelByte, storage.size() * sizeof(T));
    }
    // True when no byte past the capacity changed.
    bool canaries_intact() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(storage.data() + capacity);
        for (size_t i = 0; i < kCanaryElements * sizeof(T); ++i) {
            if (bytes[i] != kSentinelByte) return false;
        }
        return true;
    }
};

struct BeatmapFixture {
    zembra::Beatmap map;
    GuardedArray<zembra::BreakPeriod> breaks;
    GuardedArray<zembra::ComboColour> colours;
    GuardedArray<zembra::TimingPoint> timing_points;
    GuardedArray<zembra::HitObject> hit_objects;
    GuardedArray<zembra::Slider> sliders;
    GuardedArray<zembra::PathSegment> path_segments;
    GuardedArray<zembra::PathPoint> path_points;
    GuardedArray<double> velocity_presets;

    explicit BeatmapFixture(const Capacities& caps = {}) { reset(caps); }

    // Sentinel in every byte, then arrays, capacities and zeroed counters.
    void reset(const Capacities& caps = {}) {
        std::memset(static_cast<void*>(&map), kSentinelByte, sizeof map);
        breaks.reset(caps.breaks);
        colours.reset(caps.colours);
        timing_points.reset(caps.timing_points);
        hit_objects.reset(caps.hit_objects);
        sliders.reset(caps.sliders);
        path_segments.reset(caps.path_segments);
        path_points.reset(caps.path_points);
        velocity_presets.reset(caps.velocity_presets);
        attach();
        map.FastObjectLines = 0;
        map.GeneralObjectLines = 0;
        map.RejectedLines = 0;
        map.SkippedEventLines = 0;
    }

    // Points the record's arrays at the storage with its capacities.
    void attach() {
        map.Breaks = {breaks.storage.data(), breaks.capacity};
        map.ComboColours = {colours.storage.data(), colours.capacity};
        map.TimingPoints = {timing_points.storage.data(), timing_points.capacity};
        map.HitObjects = {hit_objects.storage.data(), hit_objects.capacity};
        map.Sliders = {sliders.storage.data(), sliders.capacity};
        map.PathSegments = {path_segments.storage.data(), path_segments.capacity};
        map.PathPoints = {path_points.storage.data(), path_points.capacity};
        map.VelocityPresets = {velocity_presets.storage.data(), velocity_presets.capacity};
    }

    bool canaries_intact() const {
        return breaks.canaries_intact() && colours.canaries_intact() &&
               timing_points.canaries_intact() && hit_objects.canaries_intact() &&
               sliders.canaries_intact() && path_segments.canaries_intact() &&
               path_points.canaries_intact() && velocity_presets.canaries_intact();
    }

    void parse(const zembra::EngineInterface* engine, std::string_view input, zembra::SectionMask mask) {
        const zembra::StrView view{input.data(), input.size()};
        engine->parse(&view, &map, &mask);
    }
};

// Byte range [offset, offset + n) of the record still holds the sentinel.
inline bool sentinel_kept(const zembra::Beatmap& map, size_t offset, size_t n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&map);
    for (size_t i = offset; i < offset + n; ++i) {
        if (bytes[i] != kSentinelByte) return false;
    }
    return true;
}

}  // namespace zembra_test
