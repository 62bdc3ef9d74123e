// The [TimingPoints] line reader and its column-2 reader; the section loop
// itself is read_timing_points in section_readers.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Lines up to this length carry their comma positions in one 64-bit mask.
inline constexpr ptrdiff_t kCommaMaskLineLimit = 64;

// Bit i set when byte i of [line_begin, line_end) is a comma; only the first
// 64 bytes take part, bits at or past the line length are clear. input_end
// bounds the block loads (nothing at or past it is read).
uint64_t comma_mask64(const char* line_begin, const char* line_end, const char* input_end);

// The general reader of one timing point line [line_begin, line_end),
// leading blanks included. comma_mask is comma_mask64 of the line when the
// line is at most kCommaMaskLineLimit bytes long and is ignored otherwise.
// On success writes the whole record (time offset added) and answers true;
// on failure answers false and leaves *out unspecified.
bool parse_timing_point_line(const char* line_begin, const char* line_end, uint64_t comma_mask,
                             int32_t time_offset, TimingPoint* out);

// Column 2: a bounded decimal, or "nan" in any case after an optional sign
// (a positive quiet NaN). Returns the position after the value and its
// trailing blanks, or begin on failure.
const char* read_beat_length(const char* begin, const char* end, double* out);

ZEMBRA_NAMESPACE_END
