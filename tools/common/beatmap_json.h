// The whole parse result as JSON, and a short human summary.
//
// Numbers are written exactly: floats and doubles in their shortest form
// that reads back to the same bits; NaN and the infinities, which JSON
// lacks, as the strings "NaN", "Infinity" and "-Infinity". Text fields are
// strings (bytes that are not valid UTF-8 escaped as \u00XX); a view with a
// null pointer is null.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "zembra_engine.h"

namespace zembra_tools {

// Indented: one member or element per line, two spaces per level (what
// `zembra-dump FILE` prints). Compact: the same members, values and order
// on one line with no whitespace (one JSON Lines record).
enum class JsonLayout { indented, compact };

// The JSON of the record and a newline, written to `out` in blocks as it is
// made. With a `path`, a "path" member holding it comes before the record's
// members. False if a write failed (the rest is then dropped).
bool write_beatmap_json(std::FILE* out, const zembra::Beatmap& map, JsonLayout layout = JsonLayout::indented,
                        const std::string_view* path = nullptr);

// The same, appended to `text`.
void append_beatmap_json(std::string& text, const zembra::Beatmap& map, JsonLayout layout,
                         const std::string_view* path = nullptr);

// Appends `s` as a JSON string, with the escaping described above.
void append_json_string(std::string& text, std::string_view s);

void write_beatmap_summary(std::FILE* out, const zembra::Beatmap& map);

}  // namespace zembra_tools
