// Decimal readers with the fast paths off (the scalar definitions).
#define ZEMBRA_FAST_PATHS 0
#include "decimal_fields_checks.h"
