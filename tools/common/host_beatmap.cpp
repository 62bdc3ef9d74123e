/*
 * Does a host's share of the work around a parse: loads the file's bytes, turns section names into
 * a bit mask, and sets up the record the engine is given. The record holds raw pointers into
 * vectors owned by the same HostBeatmap, so prepare() has to run on an input before parse() is
 * called with it. Resizing those vectors, or copying the object, leaves map pointing at storage
 * that is not its own.
 */
#include "host_beatmap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zembra_tools {

// Reads in chunks until fread returns nothing, without asking for a size first, so it also works
// on pipes. If reading fails midway, *bytes keeps what had arrived; if opening fails, it is left
// untouched.
bool read_file(const std::string& path, std::vector<char>* bytes, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
    // The stream's error flag has to be taken before fclose(), after which f may not be used.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

// Names are matched exactly, with case and spaces significant. Repeated names are harmless because
// bits are only ORed in. On an unknown name the mask keeps the bits of the names before it.
bool parse_section_list(const std::string& list, SectionMask* mask, std::string* error) {
    // The index is the section id passed to ZEMBRA_SECTION_BIT, so the order matters. Slot 0 is a
    // null placeholder, and the search starts at 1 to avoid comparing with it.
    static const char* const kNames[] = {nullptr,   "General",      "Editor",  "Metadata",
                                         "Difficulty", "Events",    "TimingPoints", "Colours",
                                         "HitObjects", "Unknown"};
    *mask = 0;
    size_t start = 0;
    // For "General,HitObjects" start goes 0, 8, 19 and the loop ends, the size being 18. An empty
    // list or a trailing comma gives an empty name, which is skipped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = list.substr(start, comma - start);
        if (name == "all") {
            *mask |= ZEMBRA_ALL_SECTIONS;
        } else if (!name.empty()) {
            bool found = false;
            for (uint32_t id = 1; id <= 9; ++id) {
                if (name == kNames[id]) {
                    *mask |= ZEMBRA_SECTION_BIT(id);
                    found = true;
                }
            }
            if (!found) {
                *error = "unknown section name '" + name + "'";
                return false;
            }
        }
        start = comma + 1;
    }
    return true;
}

void HostBeatmap::prepare(const std::vector<char>& input) {
    // Every element comes from its own line, and a slider's points and
    // segments each need a '|' (or, for the last point, the line itself).
    uint64_t lines = 1, pipes = 0, commas = 0;
    for (char c : input) {
        // Both bytes of a CRLF count, so "a\r\nb" gives 3 for two lines. Overcounting only
        // enlarges the arrays.
        lines += (c == '\n' || c == '\r') ? 1 : 0;
        pipes += c == '|' ? 1 : 0;
        commas += c == ',' ? 1 : 0;
    }
    breaks.assign(lines, {});
    colours.assign(lines, {});
    timing_points.assign(lines, {});
    hit_objects.assign(lines, {});
    sliders.assign(lines, {});
    path_segments.assign(pipes + lines, {});
    path_points.assign(pipes + lines, {});
    velocity_presets.assign(commas + lines + 3, {});

    // Fields without an explicit default below start as zero, also when the object is reused for
    // another input.
    std::memset(static_cast<void*>(&map), 0, sizeof map);
    map.FormatVersion = 14;
    map.PreviewTime = -1;
    map.Countdown = 1;
    map.SampleSet = 1;
    map.SampleVolume = 100;
    map.StackLeniency = 0.7;
    map.HPDrainRate = 5.0;
    map.CircleSize = 5.0;
    map.OverallDifficulty = 5.0;
    map.ApproachRate = 5.0;
    map.SliderMultiplier = 1.4;
    map.SliderTickRate = 1.0;
    map.DistanceSpacing = 1.0;
    map.BeatDivisor = 4;
    map.GridSize = 4;
    map.TimelineZoom = 1.0;
    map.BeatmapID = -1;
    map.BeatmapSetID = -1;
    // These views are taken after the assign() calls above, since assign() may move a vector's
    // storage.
    map.Breaks = {breaks.data(), breaks.size()};
    map.ComboColours = {colours.data(), colours.size()};
    map.TimingPoints = {timing_points.data(), timing_points.size()};
    map.HitObjects = {hit_objects.data(), hit_objects.size()};
    map.Sliders = {sliders.data(), sliders.size()};
    map.PathSegments = {path_segments.data(), path_segments.size()};
    map.PathPoints = {path_points.data(), path_points.size()};
    map.VelocityPresets = {velocity_presets.data(), velocity_presets.size()};
}

void HostBeatmap::parse(const EngineInterface* engine, const std::vector<char>& input,
                        SectionMask mask) {
    // The view borrows the input's bytes without copying them, so the input must outlive any use
    // of text that refers to it.
    const StrView view{input.data(), input.size()};
    engine->parse(&view, &map, &mask);
}

}  // namespace zembra_tools
