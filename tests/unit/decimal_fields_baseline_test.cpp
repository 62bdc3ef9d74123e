// Decimal readers with the fast paths off (the general readers).
#define ZEMBRA_AVX2_BUILD 0
#include "decimal_fields_checks.h"
