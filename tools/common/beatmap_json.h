// zembra-dump's JSON of a parse result: the helper's JSON form
// (host/json/json_form.h, exported as zembra_write_json), written straight
// to a stream in blocks, so a huge record never sits in memory as text, or
// appended to a string to be printed later.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "json_writer.h"
#include "zembra_host.hpp"

namespace zembra_tools {

using zembra_json::JsonLayout;

// The document of `result` (with a "path" member when `path` is given) and
// a newline. False if a write failed (the rest is then dropped). Running out
// of memory throws std::runtime_error naming the path.
bool write_beatmap_json(std::FILE* out, const zembra::Result& result, JsonLayout layout = JsonLayout::indented,
                        const std::string_view* path = nullptr);

// The same, appended to `text`.
void append_beatmap_json(std::string& text, const zembra::Result& result, JsonLayout layout,
                         const std::string_view* path = nullptr);
// The same for a record that is not an owned result (its input has the
// format's header line or not, as `format_header` says).
void append_beatmap_json(std::string& text, const zembra::Beatmap& map, bool format_header, JsonLayout layout,
                         const std::string_view* path = nullptr);

}  // namespace zembra_tools
