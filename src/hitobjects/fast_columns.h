// The five common columns of a hit-object line by the fast route: the seam
// between the builds.
//
//   decode_fast_columns(line, &columns)  true for a line of the fast shape
//                                        (fast_shape.h), with its time and
//                                        terminator in columns
//   take_fast_columns(columns, &object)  the record from the decoded values,
//                                        or false to have the general column
//                                        readers read them
//   check_sample_ending(begin, line_end) true for the commonest hit sample
//                                        "d:d:d:d:" running to the line end;
//                                        false declines
//
// The AVX2 build tests the shape and decodes the values from the line's
// first 32 bytes at once (fast_columns_avx2.h). The baseline build tests the
// shape by its definition, which only decides the line's counter: its
// take_fast_columns and check_sample_ending decline, so the general readers
// read every column, the definition the vector decoder must equal.
#pragma once

#include "../base/engine_config.h"
#include "fast_shape.h"
#include "object_lines.h"
#include "zembra_engine.h"

#if ZEMBRA_AVX2_BUILD
#include "fast_columns_avx2.h"
#else

ZEMBRA_NAMESPACE_BEGIN

using FastColumns = FastColumnValues;

ZEMBRA_INLINE bool decode_fast_columns(const ObjectLine& line, FastColumns* out) {
    return decode_fast_columns_by_definition(line.begin, line.end, out);
}

ZEMBRA_INLINE bool take_fast_columns(const FastColumns&, HitObject*) { return false; }

ZEMBRA_INLINE bool check_sample_ending(const char*, const char*) { return false; }

ZEMBRA_NAMESPACE_END

#endif
