// Format versions from which the file's meaning changes.
#pragma once

#include <cstdint>

#include "format_namespace.h"

ZEMBRA_FORMAT_BEGIN

// Below this version positions are whole numbers: hit-object and control
// point coordinates are truncated toward zero.
inline constexpr int32_t kFractionalPositionsVersion = 128;

// From this version on, a slider path may change curve type along the way
// (a curve letter after a '|', or a degree after the first letter), and the
// engine records those runs as typed segments; below it a letter after a
// '|' is not recognised and no segment is written.
inline constexpr int32_t kTypedSegmentsVersion = 128;

ZEMBRA_FORMAT_END
