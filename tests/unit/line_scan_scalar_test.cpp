// Line primitives of the baseline build: the fast paths off, the byte
// searches with 16-byte SSE2 compares.
#define ZEMBRA_FAST_PATHS 0
#include "line_scan_checks.h"
