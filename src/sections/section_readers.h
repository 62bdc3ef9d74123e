// The section readers the driver dispatches to, all of one signature (the
// driver's SectionReader). Each starts at the first byte after its section
// header line and returns the first byte of the next section header line,
// or end; the running counts and flags of the parse are in *state.
#pragma once

#include <cstdint>

#include "../base/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_general_section(const char* begin, const char* end, Beatmap* out,
                                 ParseState* state);
const char* read_metadata_section(const char* begin, const char* end, Beatmap* out,
                                  ParseState* state);
const char* read_colours_section(const char* begin, const char* end, Beatmap* out,
                                 ParseState* state);
const char* read_editor_section(const char* begin, const char* end, Beatmap* out,
                                ParseState* state);
const char* read_difficulty_section(const char* begin, const char* end, Beatmap* out,
                                    ParseState* state);
const char* read_events_section(const char* begin, const char* end, Beatmap* out,
                                ParseState* state);
const char* read_timing_points(const char* begin, const char* end, Beatmap* out,
                               ParseState* state);

ZEMBRA_NAMESPACE_END
