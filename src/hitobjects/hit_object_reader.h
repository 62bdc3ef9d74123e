// The [HitObjects] section reader.
#pragma once

#include <cstdint>

#include "../driver/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_hit_objects(Beatmap* out, ElementCounts* counts, const char* begin,
                             const char* end, const ScanConstants* constants, int32_t time_offset);

ZEMBRA_NAMESPACE_END
