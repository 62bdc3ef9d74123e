// Build-wide switches of the engine's internals.
//
// ZEMBRA_AVX2_BUILD selects the build: 1 for the AVX2 library, with every
// vector and word-parallel fast decoder, 0 for the baseline library, with the
// general readers alone. Both builds are compiled from the same sources into
// different inline namespaces (zembra::avx2, zembra::baseline), so one test
// binary can link both and hold every fast decoder against its general
// reader.
//
// How a fast decoder joins its general reader, the same way in both builds:
// the reader calls the fast decoder first and runs the general reader when
// the decoder declines (answers nullptr, false or 0). In the baseline build
// every decoder declines:
//   - a word-parallel decoder is plain C++ and compiles everywhere; it
//     declines through `if constexpr (!kFastDecoders)` as its first statement;
//   - a vector decoder needs AVX2 and lives in a *_avx2 file that only the
//     AVX2 core compiles; its seam header declares a stand-in that declines
//     in the other build.
// The byte searches under the line primitives are the one seam of their own
// (line_search.h): both builds search, with 32-byte AVX2 or 16-byte SSE2
// compares. So no function body tests the switch, and the baseline core needs
// nothing beyond plain x86-64: it is the baseline library's core.
#pragma once

#ifndef ZEMBRA_AVX2_BUILD
#define ZEMBRA_AVX2_BUILD 1
#endif

#if ZEMBRA_AVX2_BUILD
#define ZEMBRA_VARIANT avx2
#else
#define ZEMBRA_VARIANT baseline
#endif

#define ZEMBRA_NAMESPACE_BEGIN \
    namespace zembra {         \
    inline namespace ZEMBRA_VARIANT {
#define ZEMBRA_NAMESPACE_END \
    }                        \
    }

namespace zembra {
inline namespace ZEMBRA_VARIANT {
inline constexpr bool kFastDecoders = ZEMBRA_AVX2_BUILD != 0;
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

// A declaration of an engine-internal object defined in another file, so
// that the library reaches it directly rather than through its symbol table.
#if defined(__GNUC__) && !defined(_WIN32)
#define ZEMBRA_HIDDEN __attribute__((visibility("hidden")))
#else
#define ZEMBRA_HIDDEN
#endif
