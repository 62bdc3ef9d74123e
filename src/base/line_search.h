// The byte searches under the line primitives: where a line ends, where a
// byte occurs, which bytes of a line's head are a given byte.
//
// This is the one seam between the builds for these searches: the AVX2
// build compares 32 bytes at a time (line_search_avx2.h), the baseline
// build, which has every other fast path off, 16 bytes at a time with SSE2
// (line_search_sse2.h). Both give the same answers and neither reads at or
// past the end it is given.
//
//   find_line_end(p, end)          first LF or CR in [p, end), or end
//   find_byte(begin, end, b)       first b in [begin, end), or end
//   find_byte_in_line(begin, line_end, input_end, b)
//                                  find_byte(begin, line_end, b); may load
//                                  up to input_end, past the line end
//   byte_mask64(line_begin, line_end, input_end, b)
//                                  bit i set when byte i of the line's
//                                  first 64 bytes is b; bits at or past the
//                                  line length clear
#pragma once

#include "engine_config.h"

#if ZEMBRA_AVX2_BUILD
#include "line_search_avx2.h"
#else
#include "line_search_sse2.h"
#endif
