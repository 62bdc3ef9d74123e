// The engine's one door to the correctly rounded conversion library.
//
// The library is called with general format (fixed and scientific), '.' as
// decimal point and base 10; it neither skips blanks nor takes a leading '+'
// (the readers do both themselves). Its three outcomes are mapped to ours:
// an underflow to zero succeeds with the zero's sign, an overflow to infinity
// fails, any other error fails.
#pragma once

#include "../base/engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// Converts the number at the start of [first, last). Returns the position
// after it, or nullptr when nothing could be read or the value overflows.
const char* convert_decimal(const char* first, const char* last, double* out);
const char* convert_decimal(const char* first, const char* last, float* out);

ZEMBRA_NAMESPACE_END
