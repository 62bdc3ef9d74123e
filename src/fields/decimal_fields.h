// Decimal readers: scan_double (exact fast path plus general fall-back),
// scan_double_general, and the bounded field readers for record lines.
#pragma once

#include "zembra_engine.h"
#include "int_fields.h"

ZEMBRA_NAMESPACE_BEGIN

// Number at begin: optional sign, digits with optional fraction, optional
// exponent, or a spelled-out infinity / NaN. Returns the position after it,
// or begin on failure.
const char* scan_double(const char* begin, const char* end, double* out);

// The general conversion: skips spaces and tabs, takes one '+', and hands the
// rest to the correctly rounded converter.
const char* scan_double_general(const char* begin, const char* end, double* out);

// Blanks, a double whose magnitude is at most bound, blanks.
const char* read_double_field(const char* begin, const char* end, double* out, double bound);

// Blanks, a float whose magnitude is at most bound, blanks.
const char* read_float_field(const char* begin, const char* end, float* out, float bound);

ZEMBRA_NAMESPACE_END
