// zembra host helper, C++ layer: owning handles over the C API of
// zembra_host.h, spans over the arrays, and exceptions for failures.
//
//   zembra::Engine engine = zembra::Engine::load();          // beside the helper, by processor
//   zembra::Result map = engine.parse_file("song.txt");
//   for (const HitObject& o : map.hit_objects()) { ... }
//   std::string_view title = zembra::text(map->Title);
//
// A Result owns the input bytes, so its text views stay valid while it lives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zembra_host.h"

namespace zembra {

// A failure of the helper: the status and its one-line message.
class Error : public std::runtime_error {
public:
    Error(ZembraStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ZembraStatus status() const noexcept { return status_; }

private:
    ZembraStatus status_;
};

// A text member as a string_view (empty for a null view).
inline std::string_view text(const StrView& view) {
    return view.data == nullptr ? std::string_view() : std::string_view(view.data, static_cast<size_t>(view.size));
}

template <typename T>
std::span<const T> elements(const ZEMBRA_OUT_ARRAY(T) & array) {
    return std::span<const T>(array.items, static_cast<size_t>(array.count));
}

inline SectionMask sections(const char* names) {
    SectionMask mask = 0;
    if (!zembra_section_mask_from_names(names, &mask)) {
        throw Error(ZEMBRA_ERROR_ARGUMENT, std::string("unknown section name in '") + names + "'");
    }
    return mask;
}

// The capacities that fit every one of several inputs: the largest of each.
inline ZembraCapacities max_capacities(const ZembraCapacities& a, const ZembraCapacities& b) {
    return ZembraCapacities{std::max(a.Breaks, b.Breaks),           std::max(a.ComboColours, b.ComboColours),
                            std::max(a.TimingPoints, b.TimingPoints), std::max(a.HitObjects, b.HitObjects),
                            std::max(a.Sliders, b.Sliders),         std::max(a.PathSegments, b.PathSegments),
                            std::max(a.PathPoints, b.PathPoints),   std::max(a.VelocityPresets, b.VelocityPresets)};
}

inline ZembraCapacities size_arrays(std::string_view input, SectionMask mask = ZEMBRA_ALL_SECTIONS) {
    ZembraCapacities c{};
    zembra_size_arrays(input.data(), input.size(), mask, &c);
    return c;
}

// Arrays of fixed capacities and a record over them, for a host that parses
// many inputs into the same storage (a benchmark, a worker thread):
// prepare() gives the record its defaults and full capacities again.
class Record {
public:
    explicit Record(const ZembraCapacities& capacities)
        : capacities_(capacities),
          block_(new std::uint64_t[static_cast<size_t>(zembra_capacity_bytes(&capacities) / 8 + 1)]) {
        prepare();
    }

    void prepare() {
        zembra_set_defaults(&map_);
        zembra_attach_arrays(&map_, &capacities_, block_.get());
    }

    // prepare(), then parse `input` (which must outlive the record's use).
    void parse(const EngineInterface* engine, std::string_view input, SectionMask mask) {
        prepare();
        const StrView view{input.data(), input.size()};
        engine->parse(&view, &map_, &mask);
    }

    Beatmap& map() { return map_; }
    const Beatmap& map() const { return map_; }
    const ZembraCapacities& capacities() const { return capacities_; }

private:
    ZembraCapacities capacities_;
    std::unique_ptr<std::uint64_t[]> block_;  // 8-byte aligned, left uncleared
    Beatmap map_{};
};

class Result {
public:
    explicit Result(ZembraResult* owned) : result_(owned) {}

    const Beatmap& map() const { return *zembra_result_beatmap(result_.get()); }
    const Beatmap* operator->() const { return zembra_result_beatmap(result_.get()); }
    std::string_view input() const { return text(zembra_result_input(result_.get())); }
    const ZembraCapacities& capacities() const { return *zembra_result_capacities(result_.get()); }

    std::span<const BreakPeriod> breaks() const { return elements(map().Breaks); }
    std::span<const ComboColour> combo_colours() const { return elements(map().ComboColours); }
    std::span<const TimingPoint> timing_points() const { return elements(map().TimingPoints); }
    std::span<const HitObject> hit_objects() const { return elements(map().HitObjects); }
    std::span<const Slider> sliders() const { return elements(map().Sliders); }
    std::span<const PathSegment> path_segments() const { return elements(map().PathSegments); }
    std::span<const PathPoint> path_points() const { return elements(map().PathPoints); }
    std::span<const double> velocity_presets() const { return elements(map().VelocityPresets); }

    // A slider's own control points and segments.
    std::span<const PathPoint> points_of(const Slider& s) const {
        return path_points().subspan(s.FirstPoint, s.PointCount);
    }
    std::span<const PathSegment> segments_of(const Slider& s) const {
        return path_segments().subspan(s.FirstSegment, s.SegmentCount);
    }

private:
    struct Free {
        void operator()(ZembraResult* r) const { zembra_result_free(r); }
    };
    std::unique_ptr<ZembraResult, Free> result_;
};

class Engine {
public:
    // Loads the library at `path`, or with an empty path the default one
    // (see zembra_engine_load).
    static Engine load(const std::string& path = {}) {
        char message[512];
        ZembraEngine* engine = nullptr;
        const ZembraStatus status = zembra_engine_load(path.c_str(), &engine, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Engine(engine);
    }

    const EngineInterface* interface_record() const { return zembra_engine_interface(engine_.get()); }
    std::string path() const { return zembra_engine_path(engine_.get()); }
    // "avx2" or "baseline" (see zembra_engine_variant).
    std::string variant() const { return zembra_engine_variant(engine_.get()); }

    // The library of a variant beside the helper, whatever the processor
    // (see zembra_variant_library_path).
    static std::string library_path(const std::string& variant) {
        std::string path(zembra_variant_library_path(variant.c_str(), nullptr, 0), '\0');
        if (path.empty()) throw Error(ZEMBRA_ERROR_ARGUMENT, "no engine library variant '" + variant + "'");
        zembra_variant_library_path(variant.c_str(), path.data(), path.size() + 1);
        return path;
    }

    Result parse_file(const std::string& path, SectionMask mask = ZEMBRA_ALL_SECTIONS) const {
        char message[512];
        ZembraResult* result = nullptr;
        const ZembraStatus status =
            zembra_parse_file(engine_.get(), path.c_str(), mask, &result, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Result(result);
    }

    Result parse_bytes(std::string_view bytes, SectionMask mask = ZEMBRA_ALL_SECTIONS) const {
        char message[512];
        ZembraResult* result = nullptr;
        const ZembraStatus status =
            zembra_parse_bytes(engine_.get(), bytes.data(), bytes.size(), mask, &result, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Result(result);
    }

private:
    explicit Engine(ZembraEngine* engine) : engine_(engine) {}
    struct Unload {
        void operator()(ZembraEngine* e) const { zembra_engine_unload(e); }
    };
    std::unique_ptr<ZembraEngine, Unload> engine_;
};

}  // namespace zembra
