// zembra host helper, C++ layer: owning handles over the C API of
// zembra_host.h, views over the arrays, and exceptions for failures.
// C++17 or later (a compiler's default standard will do).
//
//   zembra::Engine engine = zembra::Engine::load();          // beside the helper, by processor
//   zembra::Result map = engine.parse_file("song.txt");
//   for (const zembra::HitObject& o : map.hit_objects()) { ... }
//   std::string_view title = zembra::text(map->Title);
//
// Lifetimes: a Result owns its input bytes, record and arrays, so its text
// views and arrays stay valid while it lives, also after its Engine is gone.
// An Engine must outlive the parses running through it (and any interface
// record taken from it). A Record's text views point into the input given
// to its last parse. A moved-from Engine, Result or Record is empty: its
// views are empty and its parses throw zembra::Error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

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

// A read-only view of `size()` elements, the same in every language level.
// Under C++20 it converts to std::span<const T> wherever one is expected.
template <typename T>
class Span {
public:
    using element_type = T;
    using value_type = std::remove_cv_t<T>;
    using size_type = std::size_t;
    using iterator = T*;

    constexpr Span() noexcept = default;
    constexpr Span(T* data, std::size_t size) noexcept : data_(data), size_(data == nullptr ? 0 : size) {}

    constexpr T* data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr T* begin() const noexcept { return data_; }
    constexpr T* end() const noexcept { return data_ + size_; }
    constexpr T& operator[](std::size_t i) const { return data_[i]; }
    constexpr T& front() const { return data_[0]; }
    constexpr T& back() const { return data_[size_ - 1]; }

    // The elements [offset, offset + count), cut to what the view holds.
    constexpr Span subspan(std::size_t offset, std::size_t count) const noexcept {
        if (offset >= size_) return Span(data_ + size_, 0);
        return Span(data_ + offset, std::min(count, size_ - offset));
    }
    constexpr Span first(std::size_t count) const noexcept { return subspan(0, count); }
    constexpr Span last(std::size_t count) const noexcept {
        return subspan(size_ - std::min(count, size_), count);
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// A text member as a string_view (empty for a null view).
inline std::string_view text(const StrView& view) {
    return view.data == nullptr ? std::string_view() : std::string_view(view.data, static_cast<size_t>(view.size));
}

template <typename T>
Span<const T> elements(const ZEMBRA_OUT_ARRAY(T) & array) {
    return Span<const T>(array.items, static_cast<size_t>(array.count));
}

inline SectionMask sections(const char* names) {
    SectionMask mask = 0;
    if (!zembra_section_mask_from_names(names, &mask)) {
        throw Error(ZEMBRA_ERROR_ARGUMENT, std::string("unknown section name in '") + (names ? names : "") + "'");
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

// 1 when the input is a beatmap by its header line (zembra_has_format_header).
inline bool has_format_header(std::string_view input) {
    return zembra_has_format_header(input.data(), input.size()) != 0;
}

// Arrays and a record over them, for a host that parses many inputs into the
// same storage (a benchmark, a worker thread). parse() grows the arrays when
// an input needs more room than they have, so no element is ever left out
// for lack of room; prepare() gives the record its defaults and full
// capacities again for a host that calls the engine itself.
class Record {
public:
    Record() : Record(ZembraCapacities{}) {}
    explicit Record(const ZembraCapacities& capacities) : capacities_(capacities) { prepare(); }

    Record(Record&& other) noexcept
        : capacities_(other.capacities_), block_(std::move(other.block_)), map_(other.map_) {
        other.become_empty();
    }
    Record& operator=(Record&& other) noexcept {
        if (this != &other) {
            capacities_ = other.capacities_;
            block_ = std::move(other.block_);
            map_ = other.map_;
            other.become_empty();
        }
        return *this;
    }

    void prepare() {
        if (block_ == nullptr) {
            block_.reset(new std::uint64_t[static_cast<size_t>(zembra_capacity_bytes(&capacities_) / 8 + 1)]);
        }
        zembra_set_defaults(&map_);
        zembra_attach_arrays(&map_, &capacities_, block_.get());
    }

    // prepare(), then parse `input` (which must outlive the use of the
    // record's text views). An input that needs more room than the arrays
    // have is parsed again into arrays grown to fit it (zembra_full_arrays).
    void parse(const EngineInterface* engine, std::string_view input, SectionMask mask) {
        if (engine == nullptr) throw Error(ZEMBRA_ERROR_ARGUMENT, "zembra::Record::parse: no engine");
        parse_once(engine, input, mask);
        if (zembra_full_arrays(&map_, &capacities_, input.data(), input.size(), mask) == 0) return;
        capacities_ = max_capacities(capacities_, size_arrays(input, mask));
        block_.reset();
        parse_once(engine, input, mask);
    }

    Beatmap& map() { return map_; }
    const Beatmap& map() const { return map_; }
    const ZembraCapacities& capacities() const { return capacities_; }

private:
    void parse_once(const EngineInterface* engine, std::string_view input, SectionMask mask) {
        prepare();
        const StrView view{input.data(), input.size()};
        engine->parse(&view, &map_, &mask);
    }
    // What a moved-from record holds: no storage, no capacity, a zeroed
    // record whose arrays are empty. prepare() or parse() make it usable.
    void become_empty() noexcept {
        capacities_ = ZembraCapacities{};
        map_ = Beatmap{};
    }

    ZembraCapacities capacities_;
    std::unique_ptr<std::uint64_t[]> block_;  // 8-byte aligned, left uncleared
    Beatmap map_{};
};

class Result {
public:
    explicit Result(ZembraResult* owned) : result_(owned) {}

    // The C accessors answer a null result with an empty record, so a
    // moved-from Result reads as empty.
    const Beatmap& map() const { return *zembra_result_beatmap(result_.get()); }
    const Beatmap* operator->() const { return zembra_result_beatmap(result_.get()); }
    std::string_view input() const { return text(zembra_result_input(result_.get())); }
    const ZembraCapacities& capacities() const { return *zembra_result_capacities(result_.get()); }
    // Whether the input is a beatmap by its header line.
    bool has_format_header() const { return zembra_result_has_format_header(result_.get()) != 0; }

    Span<const BreakPeriod> breaks() const { return elements(map().Breaks); }
    Span<const ComboColour> combo_colours() const { return elements(map().ComboColours); }
    Span<const TimingPoint> timing_points() const { return elements(map().TimingPoints); }
    Span<const HitObject> hit_objects() const { return elements(map().HitObjects); }
    Span<const Slider> sliders() const { return elements(map().Sliders); }
    Span<const PathSegment> path_segments() const { return elements(map().PathSegments); }
    Span<const PathPoint> path_points() const { return elements(map().PathPoints); }
    Span<const double> velocity_presets() const { return elements(map().VelocityPresets); }

    // A slider's own control points and segments.
    Span<const PathPoint> points_of(const Slider& s) const { return path_points().subspan(s.FirstPoint, s.PointCount); }
    Span<const PathSegment> segments_of(const Slider& s) const {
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
        char message[ZEMBRA_ERROR_SIZE];
        ZembraEngine* engine = nullptr;
        const ZembraStatus status = zembra_engine_load(path.c_str(), &engine, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Engine(engine);
    }

    // Null for a moved-from Engine.
    const EngineInterface* interface_record() const { return zembra_engine_interface(engine_.get()); }
    std::string path() const { return zembra_engine_path(engine_.get()); }
    // "avx2" or "baseline" (see zembra_engine_variant); "" when moved from.
    std::string variant() const { return zembra_engine_variant(engine_.get()); }

    // The library of a variant beside the helper, whatever the processor
    // (see zembra_variant_library_path).
    static std::string library_path(const std::string& variant) {
        std::string path(zembra_variant_library_path(variant.c_str(), nullptr, 0), '\0');
        if (path.empty()) throw Error(ZEMBRA_ERROR_ARGUMENT, "no engine library variant '" + variant + "'");
        zembra_variant_library_path(variant.c_str(), &path[0], path.size() + 1);
        return path;
    }

    Result parse_file(const std::string& path, SectionMask mask = ZEMBRA_ALL_SECTIONS) const {
        char message[ZEMBRA_ERROR_SIZE];
        ZembraResult* result = nullptr;
        const ZembraStatus status =
            zembra_parse_file(loaded(), path.c_str(), mask, &result, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Result(result);
    }

    Result parse_bytes(std::string_view bytes, SectionMask mask = ZEMBRA_ALL_SECTIONS) const {
        char message[ZEMBRA_ERROR_SIZE];
        ZembraResult* result = nullptr;
        const ZembraStatus status =
            zembra_parse_bytes(loaded(), bytes.data(), bytes.size(), mask, &result, message, sizeof message);
        if (status != ZEMBRA_OK) throw Error(status, message);
        return Result(result);
    }

private:
    explicit Engine(ZembraEngine* engine) : engine_(engine) {}
    const ZembraEngine* loaded() const {
        if (engine_ == nullptr) throw Error(ZEMBRA_ERROR_ARGUMENT, "zembra::Engine: no library (moved from)");
        return engine_.get();
    }
    struct Unload {
        void operator()(ZembraEngine* e) const { zembra_engine_unload(e); }
    };
    std::unique_ptr<ZembraEngine, Unload> engine_;
};

}  // namespace zembra
