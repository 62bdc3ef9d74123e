// The short human-readable summary of one parse result (`zembra-dump
// --summary FILE`): text from the file made safe for a terminal
// (terminal_text.h), every write checked.
#pragma once

#include <cstdio>

#include "zembra_engine.h"

namespace zembra_tools {

// `format_header`: whether the input has the format's header line
// (zembra::Result::has_format_header). False if a write failed.
bool write_beatmap_summary(std::FILE* out, const zembra::Beatmap& map, bool format_header);

}  // namespace zembra_tools
