// The section readers the driver dispatches to. Each starts at the first
// byte after its section header line and returns the first byte of the next
// section header line, or end.
#pragma once

#include <cstdint>

#include "../base/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_general_section(const char* begin, const char* end, Beatmap* out);
const char* read_metadata_section(const char* begin, const char* end, Beatmap* out);
const char* read_colours_section(const char* begin, const char* end, Beatmap* out,
                                 uint64_t* colour_count);
const char* read_editor_section(const char* begin, const char* end, uint8_t* presets_seen,
                                Beatmap* out, uint64_t* preset_count);
const char* read_difficulty_section(const char* begin, const char* end,
                                    PendingApproachRate* pending, Beatmap* out);
const char* read_events_section(Beatmap* out, uint64_t* break_count, const char* begin,
                                const char* end, int32_t time_offset);
const char* read_timing_points(Beatmap* out, uint64_t* counter, const char* begin,
                               const char* end, int32_t time_offset);

ZEMBRA_NAMESPACE_END
