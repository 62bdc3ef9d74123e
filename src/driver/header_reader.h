// The lines before the first section: the format version header.
#pragma once

#include <string_view>

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// The text in front of the version number on a header line.
inline constexpr std::string_view kFormatHeader = "osu file format v";

// Walks the lines from begin; every line carrying the header text sets
// FormatVersion (the last one wins). Returns the first section header line,
// or end.
const char* read_header(const char* begin, const char* end, Beatmap* out);

ZEMBRA_NAMESPACE_END
