// The line walk of the [HitObjects] reader, kept apart from what is done
// with each line: scan_object_line(q, input_end) delivers the line that
// starts at q, where it ends and where the next one begins.
//
// The AVX2 walk (object_lines_avx2.h) also hands over the line's first 32
// bytes, loaded once for the line-end search, so that the fast shape test
// needs no load of its own. The general walk is the plain line search.
#pragma once

#include "../base/engine_config.h"

#if ZEMBRA_AVX2_BUILD
#include "object_lines_avx2.h"
#else

#include "../base/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

struct ObjectLine {
    const char* begin;
    const char* end;   // its LF or CR, or the input end
    const char* next;  // the first byte of the next line, or the input end
};

ZEMBRA_INLINE ObjectLine scan_object_line(const char* q, const char* input_end) {
    const char* eol = find_line_end(q, input_end);
    return ObjectLine{q, eol, next_line(eol, input_end)};
}

ZEMBRA_NAMESPACE_END

#endif
