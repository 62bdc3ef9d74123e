// Bounds and conventions that hit-object columns and slider control points
// share.
#pragma once

#include <cstdint>

#include "../base/engine_config.h"
#include "../format/format_versions.h"

ZEMBRA_NAMESPACE_BEGIN

inline constexpr float kPositionBound = 131072.0f;
inline constexpr double kObjectTimeBound = 2147483647.0;

// Truncation toward zero through a signed 32-bit integer, so that -0.5 and
// -0 both become +0. Positions are bounded by kPositionBound, so the
// conversion cannot overflow.
ZEMBRA_INLINE float truncate_position(float v) {
    return static_cast<float>(static_cast<int32_t>(v));
}

ZEMBRA_NAMESPACE_END
