// The definitions of variant_entries.h for the variant this translation
// unit is compiled as.
#pragma once

#include "base/engine_config.h"
#include "fields/decimal_fields.h"
#include "hitobjects/hit_object_reader.h"
#include "hitobjects/slider_path.h"
#include "sections/timing_points.h"
#include "variant_entries.h"

#if ZEMBRA_AVX2_BUILD
// Token pasting turns VARIANT_ENTRY(scan_double) into scan_double_fast here and
// scan_double_baseline in the other build, so both objects can be linked into one test program
// without a clash of names.
#define VARIANT_ENTRY(name) name##_fast
#else
#define VARIANT_ENTRY(name) name##_baseline
#endif

namespace zembra_test {

const char* VARIANT_ENTRY(scan_double)(const char* b, const char* e, double* out) {
    return zembra::scan_double(b, e, out);
}
const char* VARIANT_ENTRY(read_double_field)(const char* b, const char* e, double* out, double bound) {
    return zembra::read_double_field(b, e, out, bound);
}
const char* VARIANT_ENTRY(read_float_field)(const char* b, const char* e, float* out, float bound) {
    return zembra::read_float_field(b, e, out, bound);
}

#if !ZEMBRA_AVX2_BUILD
// These have no *_fast counterpart. Defining them in the AVX2 build as well would give the linker
// two functions of the same name.
const char* read_common_columns_baseline(const char* b, const char* e, int32_t version,
                                       ObjectColumns* out) {
    zembra::CommonColumns c{};
    const char* after = zembra::read_common_columns(b, e, version, &c);
    *out = {c.x, c.y, c.time, c.type, c.hit_sound};
    // The columns are copied out whatever the reader returned, so a caller has to judge the
    // returned position before using them.
    return after;
}

bool parse_timing_point_line_baseline(const char* b, const char* e, const char* input_end, int32_t time_offset,
                                      zembra::TimingPoint* out) {
    // A line above the limit gets mask 0 and the parser searches for its commas itself. input_end
    // is passed apart from e because readable bytes may follow the line.
    const uint64_t mask =
        e - b <= zembra::kCommaMaskLineLimit ? zembra::comma_mask64(b, e, input_end) : 0;
    return zembra::parse_timing_point_line(b, e, mask, time_offset, out);
}

const char* read_path_point_baseline(const char* sep, const char* e, bool whole, bool after_letter,
                                     const char* input_end, zembra::PathPoint* out) {
    return zembra::read_path_point(sep, e, whole, after_letter, input_end, out);
}
#endif

}  // namespace zembra_test
