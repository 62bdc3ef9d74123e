// Inputs of the benchmark cases, made once per run from the corpus
// generator: one large generated file, the byte spans of its sections, and
// the fields of its record lines gathered by kind. Nothing here depends on
// which variant of the engine a case measures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zembra_bench {

// Fields of one kind, each followed by its ',' as in the file, so a reader
// sees its real terminator; `starts` holds where each field begins.
struct FieldList {
    std::string text;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> lengths;
};

struct BenchInput {
    std::string file;  // one generated file of circles and sliders, LF line ends
    uint64_t lines = 0;
    uint64_t timing_begin = 0, timing_size = 0, timing_lines = 0;  // [TimingPoints] body
    uint64_t objects_begin = 0, objects_size = 0, objects_lines = 0;  // [HitObjects] body

    FieldList object_integers;   // x, y, time, type, hit sound of each hit-object line
    FieldList beat_lengths;      // column 2 of the timing points: "428.571428571429", "-100"
    FieldList slider_lengths;    // "140", "100.000001091756"
    FieldList point_coordinates;  // each x and y of the slider control points
};

// Built on first use; the same bytes in every run.
const BenchInput& bench_input();

}  // namespace zembra_bench
