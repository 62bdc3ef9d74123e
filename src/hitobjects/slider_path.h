// The slider tail reader: curve letter, control points, typed runs, slides,
// length and the three text fields of a slider line.
#pragma once

#include <cstdint>

#include "../driver/parse_state.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// cursor is the curve letter (the byte after the comma that ends the hit
// sound); nothing at or past line_end belongs to the tail. On true the
// slider's Slider record, points and segments are written, the counts
// advanced and object->SliderIndex and object->HitSample set. On false the
// slider, segment and point counts are exactly as on entry and *object is
// untouched (elements past the counts may have been overwritten).
// input_end bounds the vector windows of the fast routes, which may look
// past line_end (never past input_end) without letting those bytes count.
bool read_slider_path(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                      const char* line_end, const ScanConstants* constants,
                      const char* input_end);

// Entries separated by '|', each empty or ':'-separated integers (at least
// two; after the fourth followed by ':' the rest is not examined). Only the
// first max(slides, 1) + 1 entries are examined.
bool check_edge_sets(StrView view, int32_t slides);

ZEMBRA_NAMESPACE_END
