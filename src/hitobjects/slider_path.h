// The slider tail reader: curve letter, control points, typed runs, slides,
// length and the three text fields of a slider line.
#pragma once

#include <cstdint>

#include "../format/int_scan.h"
#include "../base/parse_state.h"
#include "slider_fast_path.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// cursor is the curve letter (the byte after the comma that ends the hit
// sound); nothing at or past line_end belongs to the tail. On true the
// slider's Slider record, points and segments are written, the counts
// advanced and object->SliderIndex and object->HitSample set. On false the
// slider, segment and point counts are exactly as on entry and *object is
// untouched (elements past the counts may have been overwritten).
// input_end bounds the windows of the fast decoders, which may look past
// line_end (never past input_end) without letting those bytes count.
bool read_slider_path(Beatmap* out, ElementCounts* counts, HitObject* object, const char* cursor,
                      const char* line_end, const char* input_end);

// The point "X:Y" after the separator at sep (a '|'), with the blanks
// around each number, each read by its fast decoder or read_float_field
// (bound 131072), truncated when `whole`. after_letter: the point follows a
// segment letter. Returns the position after Y and its blanks, or nullptr
// when the point cannot be read.
const char* read_path_point(const char* sep, const char* e, bool whole, bool after_letter,
                            const char* input_end, PathPoint* point);

// check_edge_sets past its commonest texts.
bool check_edge_sets_rest(StrView view, int32_t slides);

// Entries separated by '|', each empty or ':'-separated integers (at least
// two; after the fourth followed by ':' the rest is not examined). Only the
// first max(slides, 1) + 1 entries are examined. The empty view, and in the
// AVX2 build the commonest text "d:d|d:d", pass inline, without a call.
ZEMBRA_INLINE bool check_edge_sets(StrView view, int32_t slides) {
    if (view.size == 0) return true;
    if (view.size == 7 && is_digit_pair_list(view.data, 7)) return true;
    return check_edge_sets_rest(view, slides);
}

ZEMBRA_NAMESPACE_END
