// Line primitives with the fast paths off (the scalar definitions).
#define ZEMBRA_FAST_PATHS 0
#include "line_scan_checks.h"
