/*
 * zembra host helper: what every host does around the engine, done once.
 *
 *   - zembra_size_arrays: the capacity of every array of a Beatmap for one
 *     input, a safe upper bound computed at memory speed, section by section;
 *   - zembra_set_defaults: the values a host usually wants for members a file
 *     may leave unset (format version 14, sample volume 100, ...);
 *   - zembra_engine_load: loads an engine library with the platform loader:
 *     the AVX2 library when the processor and the operating system run it,
 *     else the baseline library, which runs on any x86-64 processor;
 *   - zembra_parse_file / zembra_parse_bytes: one call from a file or a byte
 *     range to an owned result (the record, its arrays and the input bytes the
 *     text views point into, freed together).
 *
 * The helper is plain C (C99 and later, and C++); zembra_host.hpp adds a thin
 * C++ layer over it. Every function is safe to call from many threads at
 * once, on different results.
 */
#ifndef ZEMBRA_HOST_H
#define ZEMBRA_HOST_H

#include <stddef.h>
#include <stdint.h>

#include "zembra_engine.h"

#if defined(_WIN32)
#if defined(ZEMBRA_BUILDING_HOST)
#define ZEMBRA_HOST_API __declspec(dllexport)
#elif defined(ZEMBRA_HOST_STATIC)
#define ZEMBRA_HOST_API
#else
#define ZEMBRA_HOST_API __declspec(dllimport)
#endif
#else
#define ZEMBRA_HOST_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZEMBRA_HOST_VERSION_MAJOR 0
#define ZEMBRA_HOST_VERSION_MINOR 2
#define ZEMBRA_HOST_VERSION_PATCH 0

/* The helper's own version, "MAJOR.MINOR.PATCH". */
ZEMBRA_HOST_API const char* zembra_host_version(void);

/* ---- Sizing ------------------------------------------------------------ */

/* Capacities, in elements, of the eight arrays of a Beatmap. */
typedef struct ZembraCapacities {
    uint64_t Breaks;
    uint64_t ComboColours;
    uint64_t TimingPoints;
    uint64_t HitObjects;
    uint64_t Sliders;
    uint64_t PathSegments;
    uint64_t PathPoints;
    uint64_t VelocityPresets;
} ZembraCapacities;

/* Capacities with which a parse of `data` under `sections` never runs out of
 * room: an array sized so holds every element the parse would write into an
 * array of unlimited size. A line can only become an element of the section
 * it stands in, so each bound is counted over the lines of that section kind
 * alone (sections are recognised exactly as the engine recognises them), and
 * arrays of sections not in `sections` get 0. Reads `size` bytes of `data` and
 * nothing past them. */
ZEMBRA_HOST_API void zembra_size_arrays(const char* data, uint64_t size, ZembraSectionMask sections,
                                        ZembraCapacities* capacities);

/* Bytes that arrays of these capacities take together. */
ZEMBRA_HOST_API uint64_t zembra_capacity_bytes(const ZembraCapacities* capacities);

/* Lays the eight arrays of `map` out in `block`, which holds at least
 * zembra_capacity_bytes(capacities) bytes and is 8-byte aligned, and sets
 * each array's capacity. Arrays of capacity 0 get a pointer into the block
 * too, never null. Touches nothing else of the record. */
ZEMBRA_HOST_API void zembra_attach_arrays(ZembraBeatmap* map, const ZembraCapacities* capacities, void* block);

/* Zeroes the record (arrays and counters included) and gives the members a
 * file may leave unset the values hosts usually expect: FormatVersion 14,
 * PreviewTime -1, Countdown 1, SampleSet 1 (Normal), SampleVolume 100,
 * StackLeniency 0.7, DistanceSpacing 1, BeatDivisor 4, GridSize 4,
 * TimelineZoom 1, BeatmapID and BeatmapSetID -1, every difficulty value 5,
 * SliderMultiplier 1.4, SliderTickRate 1. Text members stay null views. */
ZEMBRA_HOST_API void zembra_set_defaults(ZembraBeatmap* map);

/* Section names as the tools take them: a comma-separated list of General,
 * Editor, Metadata, Difficulty, Events, TimingPoints, Colours, HitObjects,
 * Unknown, or "all". Returns 1 and sets *mask, or 0 for an unknown name. */
ZEMBRA_HOST_API int zembra_section_mask_from_names(const char* names, ZembraSectionMask* mask);

/* ---- Status ------------------------------------------------------------ */

typedef enum ZembraStatus {
    ZEMBRA_OK = 0,
    ZEMBRA_ERROR_CPU = 1,       /* the processor or the operating system lacks what the library needs */
    ZEMBRA_ERROR_LOAD = 2,      /* the library is missing, not loadable, or not an engine library */
    ZEMBRA_ERROR_IO = 3,        /* the input file cannot be opened or read */
    ZEMBRA_ERROR_MEMORY = 4,    /* not enough memory for the result */
    ZEMBRA_ERROR_ARGUMENT = 5   /* a null pointer or an input too large for this process */
} ZembraStatus;

/* Every call that can fail takes an optional buffer for a one-line message
 * (NUL-terminated, cut to fit); pass NULL and 0 to go without. */

/* ---- Processor check ----------------------------------------------------- */

/* 1 when this processor and operating system run the AVX2 engine library:
 * CPUID reports AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT, and XGETBV shows that
 * the operating system saves the YMM registers. Setting the environment
 * variable ZEMBRA_ASSUME_NO_AVX2 to 1 makes it answer 0 (a test seam for the
 * error path on machines that have AVX2). */
ZEMBRA_HOST_API int zembra_cpu_supports_avx2(void);

/* ---- Loading ------------------------------------------------------------- */

/* The engine comes as two libraries with the same export, records and
 * results, installed side by side:
 *   "avx2"      libzembra_engine_avx2.so.MAJOR (zembra_engine_avx2.dll):
 *               the fast one, for processors that zembra_cpu_supports_avx2;
 *   "baseline"  libzembra_engine_baseline.so.MAJOR
 *               (zembra_engine_baseline.dll): plain x86-64 (SSE2), for any
 *               x86-64 processor.
 * The helper tells them apart by file name: a library whose file name
 * starts with "libzembra_engine_baseline." (on Windows
 * "zembra_engine_baseline.", in any letter case) is the baseline one; every
 * other library is taken to need AVX2. */
#define ZEMBRA_VARIANT_AVX2 "avx2"
#define ZEMBRA_VARIANT_BASELINE "baseline"

typedef struct ZembraEngine ZembraEngine;

/* Loads the engine library at `path` and takes its interface record. With a
 * null or empty `path`: the library named by the environment variable
 * ZEMBRA_LIBRARY, else the library beside this helper that suits the
 * processor: the AVX2 library when zembra_cpu_supports_avx2() says so, else
 * the baseline one. A library that needs AVX2 (any but the baseline one,
 * given or chosen) is loaded only on a processor that runs it: elsewhere the
 * call gives ZEMBRA_ERROR_CPU and a message before anything is loaded, never
 * an illegal instruction. The library stays loaded until
 * zembra_engine_unload. */
ZEMBRA_HOST_API ZembraStatus zembra_engine_load(const char* path, ZembraEngine** engine,
                                                char* error, size_t error_size);

ZEMBRA_HOST_API const ZembraEngineInterface* zembra_engine_interface(const ZembraEngine* engine);

/* The path the library was loaded from. */
ZEMBRA_HOST_API const char* zembra_engine_path(const ZembraEngine* engine);

/* Which library served: ZEMBRA_VARIANT_BASELINE for the baseline library,
 * ZEMBRA_VARIANT_AVX2 for any other (by file name, as above); "" for NULL. */
ZEMBRA_HOST_API const char* zembra_engine_variant(const ZembraEngine* engine);

/* Unloads the library. Nothing parsed through it may be running. */
ZEMBRA_HOST_API void zembra_engine_unload(ZembraEngine* engine);

/* Where zembra_engine_load looks when given no path (the environment
 * variable aside): the AVX2 or the baseline library beside this helper, as
 * the processor decides. Written into `path` (cut to fit); returns its
 * length. */
ZEMBRA_HOST_API size_t zembra_default_library_path(char* path, size_t path_size);

/* The library of `variant` ("avx2" or "baseline") beside this helper,
 * whatever the processor, written into `path` (cut to fit); returns its
 * length, or 0 (and an empty path) for any other name. */
ZEMBRA_HOST_API size_t zembra_variant_library_path(const char* variant, char* path, size_t path_size);

/* ---- Reading ------------------------------------------------------------- */

/* Reads a whole file (a path of "-" reads standard input) into a buffer
 * from malloc, which the caller frees with zembra_free. An empty file gives
 * a size of 0 and a buffer that is still to be freed. */
ZEMBRA_HOST_API ZembraStatus zembra_read_file(const char* path, char** data, uint64_t* size, char* error,
                                              size_t error_size);

ZEMBRA_HOST_API void zembra_free(void* data);

/* ---- Parsing into an owned result ----------------------------------------- */

typedef struct ZembraResult ZembraResult;

/* Reads the whole file (a path of "-" reads standard input), sizes the arrays
 * with zembra_size_arrays, sets the defaults, zeroes the counters and parses
 * the sections in `sections`. On success *result owns the input bytes, the
 * record and its arrays; free it with zembra_result_free. */
ZEMBRA_HOST_API ZembraStatus zembra_parse_file(const ZembraEngine* engine, const char* path, ZembraSectionMask sections,
                                               ZembraResult** result, char* error, size_t error_size);

/* The same for `size` bytes at `data`, which are copied into the result, so
 * the caller's buffer may go as soon as the call returns. */
ZEMBRA_HOST_API ZembraStatus zembra_parse_bytes(const ZembraEngine* engine, const char* data, uint64_t size,
                                                ZembraSectionMask sections, ZembraResult** result, char* error,
                                                size_t error_size);

/* The filled record: counts on return, text views into the result's input. */
ZEMBRA_HOST_API const ZembraBeatmap* zembra_result_beatmap(const ZembraResult* result);

/* The input bytes the text views point into. */
ZEMBRA_HOST_API ZembraStrView zembra_result_input(const ZembraResult* result);

/* The capacities the arrays were given. */
ZEMBRA_HOST_API const ZembraCapacities* zembra_result_capacities(const ZembraResult* result);

ZEMBRA_HOST_API void zembra_result_free(ZembraResult* result);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEMBRA_HOST_H */
