// Build-wide switches of the engine's internals.
//
// ZEMBRA_FAST_PATHS selects the vector and word-parallel decoders (1) or the
// plain scalar definitions alone (0). Both variants are compiled from the same
// sources into different inline namespaces, so one test binary can link both
// and hold every fast path against its scalar definition.
#pragma once

#ifndef ZEMBRA_FAST_PATHS
#define ZEMBRA_FAST_PATHS 1
#endif

#if ZEMBRA_FAST_PATHS
#define ZEMBRA_VARIANT fast
#else
#define ZEMBRA_VARIANT scalar
#endif

#define ZEMBRA_NAMESPACE_BEGIN \
    namespace zembra {         \
    inline namespace ZEMBRA_VARIANT {
#define ZEMBRA_NAMESPACE_END \
    }                        \
    }

#if defined(__GNUC__)
#define ZEMBRA_INLINE inline __attribute__((always_inline))
#define ZEMBRA_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZEMBRA_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define ZEMBRA_INLINE inline
#define ZEMBRA_LIKELY(x) (x)
#define ZEMBRA_UNLIKELY(x) (x)
#endif
