// The lines before the first section: the format version header.
#pragma once

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Walks the lines from begin; every line carrying the header text
// (format/format_header.h) sets FormatVersion (the last one wins). Returns
// the first section header line, or end.
const char* read_header(const char* begin, const char* end, Beatmap* out);

ZEMBRA_NAMESPACE_END
