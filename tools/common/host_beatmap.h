// What a host does around one parse call: read the file, size every array
// from it with a safe upper bound, give the record its defaults, and parse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zembra_engine.h"

namespace zembra_tools {

// Reads a whole file. On failure returns false and a one-line reason.
bool read_file(const std::string& path, std::vector<char>* bytes, std::string* error);

// Parses a section list such as "General,HitObjects" (or "all").
bool parse_section_list(const std::string& list, SectionMask* mask, std::string* error);

// A Beatmap with arrays owned here, sized so that no file can overflow them.
struct HostBeatmap {
    Beatmap map{};
    std::vector<BreakPeriod> breaks;
    std::vector<ComboColour> colours;
    std::vector<TimingPoint> timing_points;
    std::vector<HitObject> hit_objects;
    std::vector<Slider> sliders;
    std::vector<PathSegment> path_segments;
    std::vector<PathPoint> path_points;
    std::vector<double> velocity_presets;

    // Sizes the arrays for `input` and sets the host's default values.
    void prepare(const std::vector<char>& input);
    void parse(const EngineInterface* engine, const std::vector<char>& input, SectionMask mask);
};

}  // namespace zembra_tools
