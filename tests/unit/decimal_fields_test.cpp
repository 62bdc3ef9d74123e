// Decimal readers with the fast paths on (the shipped build).
#include "decimal_fields_checks.h"
