// The short human-readable summary of one parse result (`zembra-dump
// --summary FILE`): text from the file made safe for a terminal
// (terminal_text.h), every write checked.
#pragma once

#include <cstdio>

#include "zembra_host.hpp"

namespace zembra_tools {

// False if a write failed.
bool write_beatmap_summary(std::FILE* out, const zembra::Result& result);

}  // namespace zembra_tools
