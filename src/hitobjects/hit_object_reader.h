// The [HitObjects] section reader and the line readers under it.
#pragma once

#include <cstdint>

#include "../base/int_scan.h"
#include "../base/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

inline constexpr float kPositionBound = 131072.0f;
inline constexpr double kObjectTimeBound = 2147483647.0;

// Type bits of column 4. The kind is the first of circle, slider, spinner and
// hold note whose bit is set.
inline constexpr int32_t kTypeCircle = 1;
inline constexpr int32_t kTypeSlider = 2;
inline constexpr int32_t kTypeNewCombo = 4;
inline constexpr int32_t kTypeSpinner = 8;
inline constexpr int32_t kTypeHold = 128;

// Files below this format version keep whole positions only.
inline constexpr int32_t kFractionalPositionsVersion = 128;

// Truncation toward zero through a signed 32-bit integer, so that -0.5 and
// -0 both become +0. Positions are bounded by kPositionBound, so the
// conversion cannot overflow.
ZEMBRA_INLINE float truncate_position(float v) {
    return static_cast<float>(static_cast<int32_t>(v));
}

// digit ':' digit ':' digit ':' digit ':' at p, 8 bytes available: the
// commonest hit-sample and edge-set text, accepted without reading numbers.
ZEMBRA_INLINE bool is_four_digit_list(const char* p) {
    return is_digit(p[0]) && p[1] == ':' && is_digit(p[2]) && p[3] == ':' && is_digit(p[4]) &&
           p[5] == ':' && is_digit(p[6]) && p[7] == ':';
}

const char* read_hit_objects(Beatmap* out, ElementCounts* counts, const char* begin,
                             const char* end, const ScanConstants* constants, int32_t time_offset);

// The general reader of one line [line_begin, line_end), leading blanks
// included. Adds one to GeneralObjectLines as soon as the five common columns
// are read. On success *object is complete except for the finishing step
// (Time without offset, raw end times, no combo fields) and the answer is
// true. A line whose object would not fit HitObjects is rejected right after
// its common columns, before anything else is written.
bool parse_hit_object_line(Beatmap* out, ElementCounts* counts, const char* line_begin,
                           const char* line_end, const ScanConstants* constants,
                           const char* input_end, HitObject* object);

// What follows column 5, by the object's kind. cursor is right after column
// 5 (a ',' or line_end). Fills EndTime, HitSample and, for a slider,
// SliderIndex; answers false when the line is to be rejected (a slider then
// leaves every count as it was).
bool read_object_params(Beatmap* out, ElementCounts* counts, HitObject* object,
                        const char* cursor, const char* line_end, const ScanConstants* constants,
                        const char* input_end);

// A hold note's sixth column: end time, then optionally ':' and the hit
// sample. Without an end time the start time is the answer.
bool read_hold_params(double start_time, const char* cursor, const char* line_end,
                      double* end_time, StrView* hit_sample);

// The hit-sample column from begin to the next ',' or end, checked with the
// long form of check_colon_list.
bool read_hit_sample(const char* begin, const char* end, StrView* hit_sample);

// A list of ':'-separated integers. The long form (hit objects) stops
// looking after the fourth integer followed by ':', the short form (sliders)
// after the second.
bool check_colon_list(StrView view, bool short_form);

ZEMBRA_NAMESPACE_END
