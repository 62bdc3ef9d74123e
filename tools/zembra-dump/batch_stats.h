// Figures of one parsed file, and their totals over a batch (--stats).
#pragma once

#include <cstdint>
#include <cstdio>

#include "zembra_host.hpp"

namespace zembra_dump {

struct FileFigures {
    uint64_t bytes = 0;
    uint64_t objects = 0;
    // Objects by kind, from the Type bits: circle (bit 0), slider (bit 1),
    // spinner (bit 3), hold (bit 7); the first of these set decides, and an
    // object with none of them is counted as other.
    uint64_t circles = 0;
    uint64_t sliders = 0;
    uint64_t spinners = 0;
    uint64_t holds = 0;
    uint64_t other_objects = 0;
    uint64_t slider_records = 0;  // elements of the Sliders array
    uint64_t timing_points = 0;
    uint64_t breaks = 0;
    uint64_t rejected_lines = 0;
    uint64_t skipped_lines = 0;
    int32_t format_version = 0;
    int32_t mode = 0;
    bool format_header = false;  // the input has the format's header line
};

// The figures of a parse result; the objects by kind only if `by_kind`
// (they take a pass over the objects).
FileFigures figures_of(const zembra::Beatmap& map, uint64_t input_bytes, bool format_header, bool by_kind);
FileFigures figures_of(const zembra::Result& result, bool by_kind);

class BatchStats {
public:
    void add(const FileFigures& file);
    void add_failure() { ++failed_files_; }

    // A block of "name  value" lines; `seconds` is the batch's wall time,
    // `engine_variant` which engine library parsed ("avx2" or "baseline"),
    // left out when null.
    void write(std::FILE* out, double seconds, const char* engine_variant) const;

private:
    uint64_t files_ = 0;
    uint64_t failed_files_ = 0;
    uint64_t files_without_header_ = 0;
    FileFigures total_;
};

}  // namespace zembra_dump
