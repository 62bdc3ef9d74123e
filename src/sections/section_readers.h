// The section readers the driver dispatches to, all of one type. Each starts at the first byte after its section
// header line and returns the first byte of the next section header line,
// or end; the running counts and flags of the parse are in *state.
#pragma once

#include <cstdint>

#include "../base/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

SectionReader read_general_section;
SectionReader read_metadata_section;
SectionReader read_colours_section;
SectionReader read_editor_section;
SectionReader read_difficulty_section;
SectionReader read_events_section;
SectionReader read_timing_points;

ZEMBRA_NAMESPACE_END
