// The speed limit a line reader cannot beat: finding every line end in the
// same bytes and doing nothing else.
#pragma once

#include <cstdint>

namespace zembra_bench {

// Line counts from finding each line end in [p, end): memchr for LF, or
// 16-byte SSE2 compares for CR and LF (CR LF counted once).
uint64_t count_lines_memchr(const char* p, const char* end);
uint64_t count_lines_sse2(const char* p, const char* end);

}  // namespace zembra_bench
