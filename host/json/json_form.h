// The JSON form of a parsed record: the one definition of its members, their
// names and their order, which zembra_write_json exports and zembra-dump
// prints. Adding a member to the record is one line in write_members.
#pragma once

#include <string_view>

#include "json_writer.h"
#include "zembra_engine.h"

namespace zembra_json {

// The document of one record: an object holding, in this order, the path
// members when `path` is given (JsonWriter::path_members), "format_header"
// (whether the input has the format's header line), then every member of the
// record, its arrays, and each slider with its own points and segments.
// Ends with a newline; false if a write to the writer's sink failed.
bool write_beatmap_document(JsonWriter& w, const ZembraBeatmap& map, bool format_header,
                            const std::string_view* path);

}  // namespace zembra_json
