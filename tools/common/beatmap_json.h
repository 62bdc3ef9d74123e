// The whole parse result as JSON, and a short human summary.
//
// Numbers are written exactly: floats and doubles in their shortest form
// that reads back to the same bits; NaN and the infinities, which JSON
// lacks, as the strings "NaN", "Infinity" and "-Infinity". Text fields are
// strings (bytes that are not valid UTF-8 escaped as \u00XX); a view with a
// null pointer is null.
#pragma once

#include <cstdio>

#include "zembra_engine.h"

namespace zembra_tools {

void write_beatmap_json(std::FILE* out, const Beatmap& map);
void write_beatmap_summary(std::FILE* out, const Beatmap& map);

}  // namespace zembra_tools
