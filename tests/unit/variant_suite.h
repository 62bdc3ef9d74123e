// The *_checks.h files hold the tests of code that has a fast path. Each is
// compiled twice: once as it stands (the AVX2 build, zembra_core_avx2) and once
// by a *_baseline_test.cpp that sets ZEMBRA_AVX2_BUILD to 0 first (the general
// readers alone, zembra_core_baseline). Suite names carry the build, so a
// failure says which build has the fault.
#pragma once

#include "base/engine_config.h"

#if ZEMBRA_AVX2_BUILD
#define VARIANT_SUITE(name) name##Avx2
#else
#define VARIANT_SUITE(name) name##Baseline
#endif
