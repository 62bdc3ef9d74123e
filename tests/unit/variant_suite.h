// The *_checks.h files hold the tests of code that has a fast path. Each is
// compiled twice: once as it stands (fast paths on, zembra_core) and once by a
// *_scalar_test.cpp that sets ZEMBRA_FAST_PATHS to 0 first (the scalar
// definitions, zembra_core_scalar). Suite names carry the variant, so a
// failure says which build has the fault.
#pragma once

#include "base/engine_config.h"

#if ZEMBRA_FAST_PATHS
#define VARIANT_SUITE(name) name##Fast
#else
#define VARIANT_SUITE(name) name##Scalar
#endif
