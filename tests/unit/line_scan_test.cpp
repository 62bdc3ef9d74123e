// Line primitives with the fast paths on (the shipped build).
#include "line_scan_checks.h"
