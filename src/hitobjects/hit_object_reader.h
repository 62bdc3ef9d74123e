// The [HitObjects] section reader and the line readers under it.
#pragma once

#include <cstdint>

#include "../base/engine_config.h"
#include "../base/parse_state.h"
#include "object_columns.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Type bits of column 4. The kind is the first of circle, slider, spinner and
// hold note whose bit is set.
inline constexpr int32_t kTypeCircle = 1;
inline constexpr int32_t kTypeSlider = 2;
inline constexpr int32_t kTypeNewCombo = 4;
inline constexpr int32_t kTypeSpinner = 8;
inline constexpr int32_t kTypeHold = 128;

// One object per line. Lines of the fast shape (fast_shape.h) count in
// FastObjectLines, lines whose columns the general readers read in
// GeneralObjectLines; a line of the fast shape whose time is out of range
// counts in neither. Every line that stores no object counts in
// RejectedLines.
SectionReader read_hit_objects;

// The five common columns as the general readers read them.
struct CommonColumns {
    float x, y;
    double time;
    int64_t type, hit_sound;
};

// The five common columns of the line [line_begin, line_end) by the general
// readers, positions truncated below kFractionalPositionsVersion. Returns the
// position after the hit sound and its blanks (a ',' or line_end), or
// nullptr when a column cannot be read.
const char* read_common_columns(const char* line_begin, const char* line_end, int32_t version,
                                CommonColumns* c);

ZEMBRA_NAMESPACE_END
