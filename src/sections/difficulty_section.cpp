// The [Difficulty] reader. "ApproachRate" is matched ahead of the key table:
// its default is OverallDifficulty, which may come later or not at all, so
// the value only goes to the driver, which writes the member at the end.
#include <cmath>

#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "key_tables.h"
#include "key_value_lines.h"
#include "section_handlers.h"
#include "section_readers.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr float kFloatKeyBound = 2147483648.0f;
constexpr double kDoubleKeyLimit = 2147483647.0;

// Above upper gives upper, else below lower gives lower; -0 stays -0.
ZEMBRA_INLINE double clamp_to(double v, double lower, double upper) {
    if (v > upper) return upper;
    if (v < lower) return lower;
    return v;
}

// Read as a float, so the stored double carries float precision.
ZEMBRA_INLINE bool read_float_key(StrView value, double* out) {
    if (value.size == 0) return false;
    const char* end = value.data + value.size;
    float f;
    const char* after = read_float_field(value.data, end, &f, kFloatKeyBound);
    if (after == value.data || !only_spaces_and_tabs(after, end)) return false;
    *out = static_cast<double>(f);
    return true;
}

ZEMBRA_INLINE bool read_double_key(StrView value, double* out) {
    if (value.size == 0) return false;
    const char* end = value.data + value.size;
    double v;
    const char* after = scan_double(value.data, end, &v);
    if (after == value.data || !std::isfinite(v) || !only_spaces_and_tabs(after, end)) {
        return false;
    }
    if (v < -kDoubleKeyLimit || v > kDoubleKeyLimit) return false;
    *out = v;
    return true;
}

ZEMBRA_INLINE bool parse_clamped_float(StrView value, double* member, double lower, double upper) {
    double v;
    if (!read_float_key(value, &v)) return false;
    *member = clamp_to(v, lower, upper);
    return true;
}

ZEMBRA_INLINE bool parse_clamped_double(StrView value, double* member, double lower,
                                        double upper) {
    double v;
    if (!read_double_key(value, &v)) return false;
    *member = clamp_to(v, lower, upper);
    return true;
}

}  // namespace

bool parse_hp_drain_rate(Beatmap* out, StrView value) {
    return parse_clamped_float(value, &out->HPDrainRate, 0.0, 10.0);
}

// Unclamped here: its range depends on Mode, known only at the end.
bool parse_circle_size(Beatmap* out, StrView value) {
    return read_float_key(value, &out->CircleSize);
}

bool parse_overall_difficulty(Beatmap* out, StrView value) {
    return parse_clamped_float(value, &out->OverallDifficulty, 0.0, 10.0);
}

bool parse_slider_multiplier(Beatmap* out, StrView value) {
    return parse_clamped_double(value, &out->SliderMultiplier, 0.4, 3.6);
}

bool parse_slider_tick_rate(Beatmap* out, StrView value) {
    return parse_clamped_double(value, &out->SliderTickRate, 0.5, 8.0);
}

OptionalDouble read_approach_rate(StrView value) {
    double v;
    if (!read_float_key(value, &v)) return {0.0, false};
    return {clamp_to(v, 0.0, 10.0), true};
}

const char* read_difficulty_section(const char* begin, const char* end, Beatmap* out,
                                    ParseState* state) {
    return read_keys_and_own_key(begin, end, out, kDifficultyKeys, "ApproachRate", [&](StrView v) {
        const OptionalDouble ar = read_approach_rate(v);
        if (ar.present) {
            state->PendingApproachRate.Value = ar.value;
            state->PendingApproachRate.Present = 1;
        } else {
            ++out->RejectedLines;
        }
    });
}

ZEMBRA_NAMESPACE_END
