// What every parse must leave behind, whatever the input, mask, capacities
// and initial record: the contract a host relies on when it reads the record
// without trusting the file. Shared by the adversarial tests and the fuzz
// targets, so the checks are written once and need no test framework.
//
// The record and every array are expected to have been filled with
// kSentinelByte before the call, each array followed by kCanaryElements
// sentinel elements (BeatmapFixture sets things up this way).
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sentinels.h"
#include "zembra_engine.h"

// The messages use C99 conversions (%zu); a Windows build formats them with
// the MinGW C99 printf (__USE_MINGW_ANSI_STDIO, set by tests/CMakeLists.txt),
// and is checked against it.
#if defined(__MINGW32__)
#define ZEMBRA_TEST_PRINTF_FORMAT gnu_printf
#else
#define ZEMBRA_TEST_PRINTF_FORMAT printf
#endif

namespace zembra_test {

// The first fault found, as text; empty when there is none.
struct CheckResult {
    char message[384] = {};

    bool ok() const { return message[0] == '\0'; }
    explicit operator bool() const { return ok(); }

    static CheckResult fail(const char* format, ...)
        __attribute__((format(ZEMBRA_TEST_PRINTF_FORMAT, 1, 2))) {
        CheckResult r;
        va_list args;
        va_start(args, format);
        std::vsnprintf(r.message, sizeof r.message, format, args);
        va_end(args);
        if (r.message[0] == '\0') r.message[0] = '?';
        return r;
    }
};

// ---- Layout facts the checks need (pinned by the public header). ----

struct NamedOffset {
    const char* name;
    size_t offset;
};

// Every StrView member of Beatmap.
inline constexpr NamedOffset kRecordViews[] = {
    {"AudioFilename", offsetof(zembra::Beatmap, AudioFilename)},
    {"OverlayPosition", offsetof(zembra::Beatmap, OverlayPosition)},
    {"SkinPreference", offsetof(zembra::Beatmap, SkinPreference)},
    {"Bookmarks", offsetof(zembra::Beatmap, Bookmarks)},
    {"Title", offsetof(zembra::Beatmap, Title)},
    {"TitleUnicode", offsetof(zembra::Beatmap, TitleUnicode)},
    {"Artist", offsetof(zembra::Beatmap, Artist)},
    {"ArtistUnicode", offsetof(zembra::Beatmap, ArtistUnicode)},
    {"Creator", offsetof(zembra::Beatmap, Creator)},
    {"Version", offsetof(zembra::Beatmap, Version)},
    {"Source", offsetof(zembra::Beatmap, Source)},
    {"Tags", offsetof(zembra::Beatmap, Tags)},
    {"BackgroundFilename", offsetof(zembra::Beatmap, BackgroundFilename)},
    {"VideoFilename", offsetof(zembra::Beatmap, VideoFilename)},
};

// Bytes of Beatmap the engine never reads or writes.
struct ByteRange {
    const char* name;
    size_t offset;
    size_t size;
};
inline constexpr ByteRange kRecordUntouched[] = {
    {"padding after FormatVersion", 4, 4},
    {"padding after SampleVolume", 44, 4},
    {"padding after the flags", 66, 2},
    {"Reserved", offsetof(zembra::Beatmap, Reserved), sizeof(zembra::Beatmap{}.Reserved)},
};

// The arrays in record order.
enum ArrayIndex : size_t {
    kBreaks,
    kComboColours,
    kTimingPoints,
    kHitObjects,
    kSliders,
    kPathSegments,
    kPathPoints,
    kVelocityPresets,
    kArrayCount
};

struct ArrayInfo {
    const char* name;
    size_t offset;        // of the OutArray in Beatmap
    size_t element_size;  // bytes per element
};
inline constexpr ArrayInfo kArrays[kArrayCount] = {
    {"Breaks", offsetof(zembra::Beatmap, Breaks), sizeof(zembra::BreakPeriod)},
    {"ComboColours", offsetof(zembra::Beatmap, ComboColours), sizeof(zembra::ComboColour)},
    {"TimingPoints", offsetof(zembra::Beatmap, TimingPoints), sizeof(zembra::TimingPoint)},
    {"HitObjects", offsetof(zembra::Beatmap, HitObjects), sizeof(zembra::HitObject)},
    {"Sliders", offsetof(zembra::Beatmap, Sliders), sizeof(zembra::Slider)},
    {"PathSegments", offsetof(zembra::Beatmap, PathSegments), sizeof(zembra::PathSegment)},
    {"PathPoints", offsetof(zembra::Beatmap, PathPoints), sizeof(zembra::PathPoint)},
    {"VelocityPresets", offsetof(zembra::Beatmap, VelocityPresets), sizeof(double)},
};

// The caller's side of one array as it was handed over: storage and capacity.
struct ArraySetup {
    const void* items;
    uint64_t capacity;
};

// Everything the caller handed over besides the record's initial bytes.
struct CallSetup {
    const char* input;
    size_t input_size;
    ArraySetup arrays[kArrayCount];
};

inline const unsigned char* record_bytes(const zembra::Beatmap& map) {
    return reinterpret_cast<const unsigned char*>(&map);
}

inline zembra::StrView view_at(const void* base, size_t offset) {
    zembra::StrView v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + offset, sizeof v);
    return v;
}

inline bool all_sentinel(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != kSentinelByte) return false;
    }
    return true;
}

inline void read_array(const zembra::Beatmap& map, size_t i, const void** items, uint64_t* count) {
    std::memcpy(items, record_bytes(map) + kArrays[i].offset, sizeof *items);
    std::memcpy(count, record_bytes(map) + kArrays[i].offset + 8, sizeof *count);
}

// A written view: null with size 0, or a range inside the input (an empty
// view may stand at the input's end).
inline bool view_inside(zembra::StrView v, const char* input, size_t size) {
    if (v.data == nullptr) return v.size == 0;
    if (input == nullptr) return false;
    const auto begin = reinterpret_cast<uintptr_t>(input);
    const auto data = reinterpret_cast<uintptr_t>(v.data);
    if (data < begin || data > begin + size) return false;
    return v.size <= begin + size - data;
}

// ---- The contract of one call. ----

inline CheckResult check_contract(const zembra::Beatmap& map, const CallSetup& setup) {
    const char* in = setup.input;
    const size_t n = setup.input_size;

    for (const ByteRange& r : kRecordUntouched) {
        if (!all_sentinel(record_bytes(map) + r.offset, r.size)) {
            return CheckResult::fail("%s (record bytes %zu..%zu) was written", r.name, r.offset,
                                     r.offset + r.size - 1);
        }
    }
    for (const NamedOffset& v : kRecordViews) {
        if (all_sentinel(record_bytes(map) + v.offset, sizeof(zembra::StrView))) continue;  // untouched
        const zembra::StrView view = view_at(&map, v.offset);
        if (!view_inside(view, in, n)) {
            return CheckResult::fail("%s = {%p, %llu} lies outside the input {%p, %zu}", v.name,
                                     static_cast<const void*>(view.data),
                                     static_cast<unsigned long long>(view.size),
                                     static_cast<const void*>(in), n);
        }
    }

    uint64_t counts[kArrayCount];
    for (size_t i = 0; i < kArrayCount; ++i) {
        const void* items;
        read_array(map, i, &items, &counts[i]);
        const ArraySetup& a = setup.arrays[i];
        if (items != a.items) {
            return CheckResult::fail("%s.items was changed", kArrays[i].name);
        }
        if (counts[i] > a.capacity) {
            return CheckResult::fail("%s.count %llu exceeds its capacity %llu", kArrays[i].name,
                                     static_cast<unsigned long long>(counts[i]),
                                     static_cast<unsigned long long>(a.capacity));
        }
        // A host may hand over no storage at all for an array it does not want.
        if (a.items == nullptr) continue;
        const size_t es = kArrays[i].element_size;
        const auto* canary = static_cast<const unsigned char*>(a.items) + a.capacity * es;
        for (size_t b = 0; b < kCanaryElements * es; ++b) {
            if (canary[b] != kSentinelByte) {
                return CheckResult::fail("%s: canary byte %zu after capacity %llu was overwritten",
                                         kArrays[i].name, b,
                                         static_cast<unsigned long long>(a.capacity));
            }
        }
    }

    // Every index a host follows from one element to another stays in range,
    // and every view of a written element points into the input.
    const auto* objects = static_cast<const zembra::HitObject*>(setup.arrays[kHitObjects].items);
    for (uint64_t k = 0; k < counts[kHitObjects]; ++k) {
        const zembra::HitObject& o = objects[k];
        if (o.SliderIndex != -1 &&
            (o.SliderIndex < 0 || static_cast<uint64_t>(o.SliderIndex) >= counts[kSliders])) {
            return CheckResult::fail("HitObjects[%llu].SliderIndex %d is outside Sliders (count %llu)",
                                     static_cast<unsigned long long>(k), o.SliderIndex,
                                     static_cast<unsigned long long>(counts[kSliders]));
        }
        if (!view_inside(o.HitSample, in, n)) {
            return CheckResult::fail("HitObjects[%llu].HitSample lies outside the input",
                                     static_cast<unsigned long long>(k));
        }
    }
    const auto* sliders = static_cast<const zembra::Slider*>(setup.arrays[kSliders].items);
    const auto* segments = static_cast<const zembra::PathSegment*>(setup.arrays[kPathSegments].items);
    for (uint64_t k = 0; k < counts[kSliders]; ++k) {
        const zembra::Slider& s = sliders[k];
        const auto kk = static_cast<unsigned long long>(k);
        if (uint64_t{s.FirstPoint} + s.PointCount > counts[kPathPoints]) {
            return CheckResult::fail("Sliders[%llu] points %u+%u pass PathPoints.count %llu", kk,
                                     s.FirstPoint, s.PointCount,
                                     static_cast<unsigned long long>(counts[kPathPoints]));
        }
        if (uint64_t{s.FirstSegment} + s.SegmentCount > counts[kPathSegments]) {
            return CheckResult::fail("Sliders[%llu] segments %u+%u pass PathSegments.count %llu", kk,
                                     s.FirstSegment, s.SegmentCount,
                                     static_cast<unsigned long long>(counts[kPathSegments]));
        }
        for (uint32_t j = 0; j < s.SegmentCount; ++j) {
            const zembra::PathSegment& g = segments[s.FirstSegment + j];
            if (uint64_t{g.FirstPoint} + g.PointCount > s.PointCount) {
                return CheckResult::fail("Sliders[%llu] segment %u points %u+%u pass the slider's %u",
                                         kk, j, g.FirstPoint, g.PointCount, s.PointCount);
            }
        }
        if (!view_inside(s.EdgeSounds, in, n)) {
            return CheckResult::fail("Sliders[%llu].EdgeSounds lies outside the input", kk);
        }
        if (!view_inside(s.EdgeSets, in, n)) {
            return CheckResult::fail("Sliders[%llu].EdgeSets lies outside the input", kk);
        }
    }
    return {};
}

// ---- Two calls on the same case, compared byte for byte. ----
//
// Views are compared as positions relative to each call's own input, so the
// two inputs may live at different addresses; each array pointer must still
// be the caller's own. Bytes the records leave undefined (element padding,
// PathSegment.Degree without HasDegree) are skipped unless `strict` is set:
// no host may read them, so the fast and general routes are free to differ
// there.

namespace detail {

// A view reduced to what must agree between two calls.
struct ViewKey {
    int kind;  // 0 untouched sentinel, 1 null, 2 inside the input, 3 elsewhere
    uint64_t offset;
    uint64_t size;
    bool operator==(const ViewKey& o) const {
        return kind == o.kind && offset == o.offset && size == o.size;
    }
};

inline ViewKey view_key(const void* base, size_t offset, const char* input, size_t n,
                        bool sentinel_allowed) {
    if (sentinel_allowed && all_sentinel(static_cast<const unsigned char*>(base) + offset, sizeof(zembra::StrView))) {
        return {0, 0, 0};
    }
    const zembra::StrView v = view_at(base, offset);
    if (v.data == nullptr) return {1, 0, v.size};
    if (view_inside(v, input, n)) {
        return {2, static_cast<uint64_t>(v.data - input), v.size};
    }
    return {3, reinterpret_cast<uintptr_t>(v.data), v.size};
}

// Byte ranges of one element type that hold views or undefined content.
struct ElementLayout {
    size_t views[2];
    size_t view_count;
    ByteRange undefined[3];
    size_t undefined_count;
};

inline ElementLayout element_layout(size_t array) {
    switch (array) {
        case kTimingPoints:
            return {{}, 0, {{"padding", 33, 3}}, 1};
        case kHitObjects:
            return {{offsetof(zembra::HitObject, HitSample)}, 1, {{"padding", 38, 2}}, 1};
        case kSliders:
            return {
                {offsetof(zembra::Slider, EdgeSounds), offsetof(zembra::Slider, EdgeSets)}, 2, {{"padding", 21, 3}}, 1};
        case kPathSegments:
            return {{}, 0, {{"padding", 1, 3}, {"padding", 9, 3}, {"Degree", 4, 4}}, 3};
        default:
            return {{}, 0, {}, 0};
    }
}

inline bool in_ranges(size_t b, const size_t* starts, size_t count, size_t width) {
    for (size_t i = 0; i < count; ++i) {
        if (b >= starts[i] && b < starts[i] + width) return true;
    }
    return false;
}

}  // namespace detail

inline CheckResult compare_calls(const zembra::Beatmap& a, const CallSetup& sa, const zembra::Beatmap& b,
                                 const CallSetup& sb, bool strict = false) {
    using detail::view_key;
    const auto* ra = record_bytes(a);
    const auto* rb = record_bytes(b);

    // The record, member by member where it matters, byte by byte elsewhere.
    size_t view_offsets[sizeof kRecordViews / sizeof kRecordViews[0]];
    for (size_t i = 0; i < sizeof kRecordViews / sizeof kRecordViews[0]; ++i) {
        view_offsets[i] = kRecordViews[i].offset;
        const auto ka = view_key(&a, kRecordViews[i].offset, sa.input, sa.input_size, true);
        const auto kb = view_key(&b, kRecordViews[i].offset, sb.input, sb.input_size, true);
        if (!(ka == kb)) {
            return CheckResult::fail(
                "%s differs: kind %d offset %llu size %llu vs kind %d offset %llu size %llu",
                kRecordViews[i].name, ka.kind, static_cast<unsigned long long>(ka.offset),
                static_cast<unsigned long long>(ka.size), kb.kind,
                static_cast<unsigned long long>(kb.offset), static_cast<unsigned long long>(kb.size));
        }
    }
    uint64_t counts[kArrayCount];
    for (size_t i = 0; i < kArrayCount; ++i) {
        const void* ia;
        const void* ib;
        uint64_t cb;
        read_array(a, i, &ia, &counts[i]);
        read_array(b, i, &ib, &cb);
        if (ia != sa.arrays[i].items || ib != sb.arrays[i].items) {
            return CheckResult::fail("%s.items was changed", kArrays[i].name);
        }
        if (counts[i] != cb) {
            return CheckResult::fail("%s.count differs: %llu vs %llu", kArrays[i].name,
                                     static_cast<unsigned long long>(counts[i]),
                                     static_cast<unsigned long long>(cb));
        }
    }
    for (size_t off = 0; off < sizeof(zembra::Beatmap); ++off) {
        if (detail::in_ranges(off, view_offsets, sizeof view_offsets / sizeof view_offsets[0],
                              sizeof(zembra::StrView))) {
            continue;
        }
        bool array_pointer = false;
        for (const ArrayInfo& info : kArrays) {
            array_pointer = array_pointer || (off >= info.offset && off < info.offset + 8);
        }
        if (array_pointer) continue;
        if (ra[off] != rb[off]) {
            return CheckResult::fail("record byte %zu differs: 0x%02x vs 0x%02x", off, ra[off],
                                     rb[off]);
        }
    }

    // Every written element.
    for (size_t i = 0; i < kArrayCount; ++i) {
        const detail::ElementLayout layout = detail::element_layout(i);
        const size_t es = kArrays[i].element_size;
        const auto* ea = static_cast<const unsigned char*>(sa.arrays[i].items);
        const auto* eb = static_cast<const unsigned char*>(sb.arrays[i].items);
        for (uint64_t k = 0; k < counts[i]; ++k) {
            const unsigned char* xa = ea + k * es;
            const unsigned char* xb = eb + k * es;
            const auto kk = static_cast<unsigned long long>(k);
            for (size_t v = 0; v < layout.view_count; ++v) {
                const auto ka = view_key(xa, layout.views[v], sa.input, sa.input_size, false);
                const auto kb = view_key(xb, layout.views[v], sb.input, sb.input_size, false);
                if (!(ka == kb)) {
                    return CheckResult::fail(
                        "%s[%llu] view at byte %zu differs: kind %d offset %llu size %llu vs "
                        "kind %d offset %llu size %llu",
                        kArrays[i].name, kk, layout.views[v], ka.kind,
                        static_cast<unsigned long long>(ka.offset),
                        static_cast<unsigned long long>(ka.size), kb.kind,
                        static_cast<unsigned long long>(kb.offset),
                        static_cast<unsigned long long>(kb.size));
                }
            }
            const bool degree_defined = i == kPathSegments && xa[8] != 0 && xb[8] != 0;
            for (size_t off = 0; off < es; ++off) {
                if (detail::in_ranges(off, layout.views, layout.view_count, sizeof(zembra::StrView))) continue;
                if (!strict) {
                    bool undefined = false;
                    for (size_t u = 0; u < layout.undefined_count; ++u) {
                        const ByteRange& r = layout.undefined[u];
                        if (off < r.offset || off >= r.offset + r.size) continue;
                        // Degree has content only when both sides say it has.
                        undefined = !(std::strcmp(r.name, "Degree") == 0 && degree_defined);
                    }
                    if (undefined) continue;
                }
                if (xa[off] != xb[off]) {
                    return CheckResult::fail("%s[%llu] byte %zu differs: 0x%02x vs 0x%02x",
                                             kArrays[i].name, kk, off, xa[off], xb[off]);
                }
            }
        }
    }
    return {};
}

}  // namespace zembra_test
