// The inputs of the writer fuzz targets (fuzz_json_writer,
// fuzz_summary_writer): a record whose text members, path and a few numbers
// come from the fuzzer's bytes, so that every byte value, every ill-formed
// UTF-8 sequence and every control character reaches the writers.
//
// Layout: byte 0 holds flags (bit 0 one line, bit 1 a path is given, bit 2
// the header line was found); then chunks, each a length byte and that many
// bytes (cut short at the end of the input), taken in the order of
// kTextSlots; then, if bytes remain, raw doubles for the numbers of
// kNumberSlots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "zembra_engine.h"

namespace zembra_fuzz {

struct TextCase {
    uint8_t flags = 0;
    std::string_view path;
    ZembraBeatmap map{};
    // One element of each kind, so that text inside arrays is written too.
    ZembraHitObject hit_object{};
    ZembraSlider slider{};
    ZembraPathSegment segment{};
    ZembraPathPoint points[2]{};
    ZembraTimingPoint timing_point{};
};

inline ZembraStrView* text_slot(TextCase& c, size_t i) {
    ZembraStrView* slots[] = {&c.map.Title,         &c.map.TitleUnicode,   &c.map.Artist,
                              &c.map.ArtistUnicode, &c.map.Creator,        &c.map.Version,
                              &c.map.Source,        &c.map.Tags,           &c.map.AudioFilename,
                              &c.map.BackgroundFilename, &c.map.VideoFilename, &c.map.SkinPreference,
                              &c.hit_object.HitSample,   &c.slider.EdgeSounds, &c.slider.EdgeSets};
    return i < sizeof slots / sizeof slots[0] ? slots[i] : nullptr;
}

// Reads the case; the record's text views point into `data`.
inline TextCase read_text_case(const uint8_t* data, size_t size) {
    TextCase c;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    if (p < end) c.flags = static_cast<uint8_t>(*p++);
    auto chunk = [&]() {
        const size_t want = p < end ? static_cast<uint8_t>(*p++) : 0;
        const size_t n = want < static_cast<size_t>(end - p) ? want : static_cast<size_t>(end - p);
        const std::string_view s(p, n);
        p += n;
        return s;
    };
    if (c.flags & 2) c.path = chunk();
    for (size_t i = 0; text_slot(c, i) != nullptr; ++i) {
        const std::string_view s = chunk();
        // An empty chunk at the very end stands for a null view.
        *text_slot(c, i) = s.empty() && p == end ? ZembraStrView{nullptr, 0} : ZembraStrView{s.data(), s.size()};
    }
    // Letters that need not be ASCII.
    c.slider.CurveType = p < end ? *p++ : 'B';
    c.segment.Type = p < end ? *p++ : 'L';
    double numbers[4] = {0, 0, 0, 0};
    for (double& v : numbers) {
        if (end - p < 8) break;
        std::memcpy(&v, p, 8);
        p += 8;
    }
    c.map.SliderMultiplier = numbers[0];
    c.map.StackLeniency = static_cast<float>(numbers[1]);
    c.points[1].X = static_cast<float>(numbers[2]);
    c.timing_point.BeatLength = numbers[3];

    c.segment.FirstPoint = 0;
    c.segment.PointCount = 2;
    c.segment.HasDegree = static_cast<uint8_t>(c.flags >> 3 & 1);
    c.segment.Degree = c.flags;
    c.slider.PointCount = 2;
    c.slider.SegmentCount = 1;
    c.hit_object.SliderIndex = 0;
    c.map.HitObjects = {&c.hit_object, 1};
    c.map.Sliders = {&c.slider, 1};
    c.map.PathSegments = {&c.segment, 1};
    c.map.PathPoints = {c.points, 2};
    c.map.TimingPoints = {&c.timing_point, 1};
    return c;
}

}  // namespace zembra_fuzz
