// Build-wide switches of the engine's internals.
//
// ZEMBRA_FAST_PATHS selects the vector and word-parallel decoders (1) or the
// plain scalar definitions alone (0). Both variants are compiled from the same
// sources into different inline namespaces, so one test binary can link both
// and hold every fast path against its scalar definition.
//
// How a fast path joins its reader, the same way in both builds: the reader
// calls the fast decoder first and runs its scalar definition when the
// decoder declines (answers nullptr, false or 0). In the scalar build every
// decoder declines:
//   - a word-parallel decoder is plain C++ and compiles everywhere; it
//     declines through `if constexpr (!kFastPaths)` as its first statement;
//   - a vector decoder needs AVX2 and lives in a *_avx2 file that only the
//     AVX2 core compiles; its seam header declares a stand-in that declines
//     in the other build.
// The byte searches under the line primitives are the one seam of their own
// (line_search.h): both builds search, with 32-byte AVX2 or 16-byte SSE2
// compares. So no function body tests the switch, and the scalar core needs
// nothing beyond plain x86-64: it is the baseline library's core.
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

namespace zembra {
inline namespace ZEMBRA_VARIANT {
inline constexpr bool kFastPaths = ZEMBRA_FAST_PATHS != 0;
}
}

#if defined(__GNUC__)
#define ZEMBRA_INLINE inline __attribute__((always_inline))
#define ZEMBRA_NOINLINE __attribute__((noinline))
#define ZEMBRA_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZEMBRA_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define ZEMBRA_INLINE inline
#define ZEMBRA_NOINLINE
#define ZEMBRA_LIKELY(x) (x)
#define ZEMBRA_UNLIKELY(x) (x)
#endif
