// Runs [HitObjects] section bodies straight through read_hit_objects, with a
// sentinel-filled record and guarded input, and keeps the running counts
// between calls the way the driver does.
#pragma once

#include <string_view>

#include "base/parse_state.h"
#include "hitobjects/hit_object_reader.h"
#include "support/beatmap_fixture.h"
#include "support/guarded_buffer.h"

namespace zembra_test {

struct HitObjectRun {
    BeatmapFixture fx;
    zembra::ParseState state{};
    zembra::ElementCounts& counts = state.ElementCounts;
    const char* stop = nullptr;

    explicit HitObjectRun(int32_t format_version, const Capacities& caps = {}) : fx(caps) {
        fx.map.FormatVersion = format_version;
    }

    // The body ends exactly at the end of readable memory.
    void read(const GuardedBuffer& body, int32_t time_offset = 0) {
        state.TimeOffset = time_offset;
        stop = zembra::read_hit_objects(body.data(), body.end(), &fx.map, &state);
    }

    const zembra::HitObject& object(size_t i) const { return fx.hit_objects.storage[i]; }
    const zembra::Slider& slider(size_t i) const { return fx.sliders.storage[i]; }
    const zembra::PathSegment& segment(size_t i) const { return fx.path_segments.storage[i]; }
    const zembra::PathPoint& point(size_t i) const { return fx.path_points.storage[i]; }
};

// The n bytes at p still hold the fixture's sentinel (never written).
inline bool sentinel_bytes(const void* p, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != kSentinelByte) return false;
    }
    return true;
}

inline std::string_view view_text(zembra::StrView v) { return {v.data, static_cast<size_t>(v.size)}; }

}  // namespace zembra_test
