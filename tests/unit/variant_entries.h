// Engine readers of both variants under distinct names, so one test can
// hold a fast path against the general reader on the same bytes: the
// *_baseline entries are the baseline build's readers, in which every fast
// decoder declines. variant_entries_impl.h defines them, compiled once per
// variant (variant_entries_avx2.cpp, variant_entries_baseline.cpp).
#pragma once

#include <cstdint>

#include "zembra_engine.h"

namespace zembra_test {

const char* scan_double_fast(const char* b, const char* e, double* out);
const char* scan_double_baseline(const char* b, const char* e, double* out);
const char* read_double_field_fast(const char* b, const char* e, double* out, double bound);
const char* read_double_field_baseline(const char* b, const char* e, double* out, double bound);
const char* read_float_field_fast(const char* b, const char* e, float* out, float bound);
const char* read_float_field_baseline(const char* b, const char* e, float* out, float bound);

// The hit-object line's five common columns by the general readers.
struct ObjectColumns {
    float x, y;
    double time;
    int64_t type, hit_sound;
};
const char* read_common_columns_baseline(const char* b, const char* e, int32_t version,
                                       ObjectColumns* out);

// One timing-point line [b, e) by the general line reader, with the comma
// mask the section reader would hand it; false when the line is rejected.
bool parse_timing_point_line_baseline(const char* b, const char* e, const char* input_end, int32_t time_offset,
                                      zembra::TimingPoint* out);

// A slider's control point "X:Y" after the '|' at sep.
const char* read_path_point_baseline(const char* sep, const char* e, bool whole, bool after_letter,
                                     const char* input_end, zembra::PathPoint* out);

}  // namespace zembra_test
