// Line primitives of the baseline build: the fast paths off, the byte
// searches with 16-byte SSE2 compares.
#define ZEMBRA_AVX2_BUILD 0
#include "line_scan_checks.h"
