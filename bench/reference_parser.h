// A reference parser of the same files, written the plain way a competent
// developer would in an afternoon: walk the lines, split them on ',' into
// string_views, convert the numbers with std::from_chars, push records into
// std::vectors. The benchmarks measure the engine against it, so it reads
// every column the engine reads on the generated corpus; it keeps none of
// the engine's edge rules (a line it cannot read is counted and dropped).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zembra_reference {

// A "Key: value" line of [General], [Editor], [Metadata], [Difficulty] or
// [Colours], both sides trimmed.
struct Setting {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

struct BreakPeriod {
    double start = 0, end = 0;
};

struct TimingPoint {
    double time = 0;
    double beat_length = 0;
    int32_t meter = 4, sample_set = 0, sample_index = 0, volume = 100;
    bool uninherited = true;
    int32_t effects = 0;
};

struct HitObject {
    float x = 0, y = 0;
    double time = 0;
    int32_t type = 0;
    int32_t hit_sound = 0;
    double end_time = 0;  // spinners and hold notes; the start time otherwise
    int32_t slider = -1;  // index in ParsedMap::sliders
    std::string_view hit_sample;
};

struct PathPoint {
    float x = 0, y = 0;
};

struct Slider {
    char curve = 'B';
    uint32_t first_point = 0, point_count = 0;  // in ParsedMap::points
    uint32_t segment_letters = 0;               // letters among the points ("B|1:2|L|3:4")
    int32_t slides = 1;
    double length = 0;
    std::string_view edge_sounds, edge_sets;
};

struct ParsedMap {
    int32_t format_version = 0;
    std::vector<Setting> settings;
    std::vector<uint32_t> combo_colours;  // r * 65536 + g * 256 + b
    std::string_view background, video;
    std::vector<BreakPeriod> breaks;
    std::vector<TimingPoint> timing_points;
    std::vector<HitObject> hit_objects;
    std::vector<Slider> sliders;
    std::vector<PathPoint> points;
    uint64_t unread_lines = 0;  // record lines it could not read

    // Empties every list and keeps its storage, for the next file.
    void clear();
};

// Parses `text` into `out` (cleared first; its vectors keep their storage,
// so a loop over many files allocates only while they grow). The views in
// `out` point into `text`.
void parse_map(std::string_view text, ParsedMap* out);

}  // namespace zembra_reference
