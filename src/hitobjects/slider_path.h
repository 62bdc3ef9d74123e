// The slider tail reader: curve letter, control points, typed runs, slides,
// length and the three text fields of a slider line.
#pragma once

#include <cstdint>

#include "../base/parse_state.h"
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

#if ZEMBRA_FAST_PATHS
// The commonest slider tail in one pass: a curve letter without degree,
// plain "X:Y" points of 1 to 4 digits with no segment letter among them, a
// slide count of 1 to 7 digits, a plain length and up to three text fields
// (the last two valid). Same arguments as read_slider_path. On true the
// slider is stored exactly as read_slider_path would store it; on false
// nothing but elements past the counts has been written, and the caller
// runs read_slider_path, which gives the line its result.
bool read_plain_slider(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                       const char* line_end, const ScanConstants* constants,
                       const char* input_end);
#endif

// Entries separated by '|', each empty or ':'-separated integers (at least
// two; after the fourth followed by ':' the rest is not examined). Only the
// first max(slides, 1) + 1 entries are examined.
bool check_edge_sets(StrView view, int32_t slides);

ZEMBRA_NAMESPACE_END
