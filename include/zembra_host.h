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
 *     text views point into, freed together);
 *   - zembra_write_json: a record as the JSON zembra-dump prints.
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
#include "zembra_version.h"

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

/* The helper's own version, "MAJOR.MINOR.PATCH": the
 * ZEMBRA_HOST_VERSION_STRING it was built with (zembra_version.h). */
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

/* One bit per array, in the order of ZembraCapacities, for
 * zembra_full_arrays. */
#define ZEMBRA_ARRAY_BREAKS (1u << 0)
#define ZEMBRA_ARRAY_COMBO_COLOURS (1u << 1)
#define ZEMBRA_ARRAY_TIMING_POINTS (1u << 2)
#define ZEMBRA_ARRAY_HIT_OBJECTS (1u << 3)
#define ZEMBRA_ARRAY_SLIDERS (1u << 4)
#define ZEMBRA_ARRAY_PATH_SEGMENTS (1u << 5)
#define ZEMBRA_ARRAY_PATH_POINTS (1u << 6)
#define ZEMBRA_ARRAY_VELOCITY_PRESETS (1u << 7)

/* After a parse of `size` bytes at `data` under `sections` into `map`, whose
 * arrays had the capacities `capacities` before the call: the arrays that ran
 * out of room, so that the engine may have left elements of them out (it
 * refuses such a line and counts it in RejectedLines, or leaves the default
 * velocity presets out when fewer than 3 fit), as ZEMBRA_ARRAY_* bits.
 * 0 means no element was left out for lack of room: every rejected line, if
 * any, is the file's own doing. A bit is set when the array's capacity is
 * below what the input can need (zembra_size_arrays) and the parse shows
 * signs of running out (rejected lines; for breaks, colours, timing points
 * and hit objects also a count that reached the capacity; for the presets
 * none written); so a set bit says "may have", 0 says "did not". With
 * RejectedLines 0 the answer needs no sizing pass. Arrays sized by
 * zembra_size_arrays never run out, so the owned results of zembra_parse_file
 * and zembra_parse_bytes always give 0 here. */
ZEMBRA_HOST_API uint32_t zembra_full_arrays(const ZembraBeatmap* map, const ZembraCapacities* capacities,
                                            const char* data, uint64_t size, ZembraSectionMask sections);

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

/* ---- The format ------------------------------------------------------------ */

/* The name of section `id`, as the tools, the masks and the bindings spell
 * it: for ids 1 to 8 (ZEMBRA_SECTION_GENERAL ... ZEMBRA_SECTION_HIT_OBJECTS)
 * the known sections, whose header line is the name in brackets; for
 * ZEMBRA_SECTION_UNKNOWN (9) "Unknown", which stands for every other
 * section; NULL for any other id. A static string, never to be freed.
 * Bindings take their list of names from here. */
ZEMBRA_HOST_API const char* zembra_section_name(int id);

/* Section names as the tools take them: a comma-separated list of the names
 * zembra_section_name gives (General, ..., HitObjects, Unknown), or "all".
 * Returns 1 and sets *mask, or 0 for an unknown name. */
ZEMBRA_HOST_API int zembra_section_mask_from_names(const char* names, ZembraSectionMask* mask);

/* The section the line [line, line + size) opens, the line taken without its
 * terminator: 1 to 8 when it is a known section's header line exactly (the
 * name in brackets, nothing around it), ZEMBRA_SECTION_UNKNOWN for any other
 * section header line ('[' first, ']' last once trailing spaces and tabs are
 * cut: "[Events] ", "[x]", "[]"), 0 when it is no section header line. The
 * engine's own rule, for tools that cut a file into its sections. */
ZEMBRA_HOST_API int zembra_section_of_line(const char* line, uint64_t size);

/* 1 when `size` bytes at `data` are a beatmap by their header line: a line
 * before the first section header (after an optional UTF-8 byte-order
 * mark) that is neither blank nor a comment carries the format's header text,
 * the text the format version follows (the engine's own rule; the version
 * number itself may be missing). 0 otherwise: an empty input, text without
 * the header line, a header line only after the first section, random bytes.
 * The engine parses such input all the same (into an empty-looking record
 * with the caller's format version), so a host that walks folders tells maps
 * from other files with this. Reads only the lines before the first section
 * header. */
ZEMBRA_HOST_API int zembra_has_format_header(const char* data, uint64_t size);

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
 * (NUL-terminated, cut to fit); pass NULL and 0 to go without. A buffer of
 * ZEMBRA_ERROR_SIZE bytes holds every message whole: the helper shortens
 * the paths it quotes (keeping their ends) so that no message is longer. */
#define ZEMBRA_ERROR_SIZE 1024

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

/* The library's interface record, valid until zembra_engine_unload; NULL for
 * NULL. */
ZEMBRA_HOST_API const ZembraEngineInterface* zembra_engine_interface(const ZembraEngine* engine);

/* The path the library was loaded from; "" for NULL. */
ZEMBRA_HOST_API const char* zembra_engine_path(const ZembraEngine* engine);

/* Which library served: ZEMBRA_VARIANT_BASELINE for the baseline library,
 * ZEMBRA_VARIANT_AVX2 for any other (by file name, as above); "" for NULL. */
ZEMBRA_HOST_API const char* zembra_engine_variant(const ZembraEngine* engine);

/* Unloads the library. Nothing parsed through it may be running; results
 * already made (ZembraResult) stay valid, since they own everything they
 * hold. NULL is ignored. */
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
 * record and its arrays; free it with zembra_result_free. It holds nothing
 * of the engine: it may outlive zembra_engine_unload.
 *
 * Any bytes parse: an input that is no beatmap (empty, an image, text without
 * the format's header line) gives ZEMBRA_OK and a record of defaults with no
 * elements; zembra_result_has_format_header tells it apart. */
ZEMBRA_HOST_API ZembraStatus zembra_parse_file(const ZembraEngine* engine, const char* path, ZembraSectionMask sections,
                                               ZembraResult** result, char* error, size_t error_size);

/* The same for `size` bytes at `data`, which are copied into the result, so
 * the caller's buffer may go as soon as the call returns. */
ZEMBRA_HOST_API ZembraStatus zembra_parse_bytes(const ZembraEngine* engine, const char* data, uint64_t size,
                                                ZembraSectionMask sections, ZembraResult** result, char* error,
                                                size_t error_size);

/* The accessors answer NULL with an empty record (no elements, null text
 * views), an empty input, zero capacities and 0, never a crash. Everything
 * they return lives until zembra_result_free. */

/* The filled record: counts on return, text views into the result's input. */
ZEMBRA_HOST_API const ZembraBeatmap* zembra_result_beatmap(const ZembraResult* result);

/* The input bytes the text views point into. */
ZEMBRA_HOST_API ZembraStrView zembra_result_input(const ZembraResult* result);

/* The capacities the arrays were given (enough for every element: see
 * zembra_full_arrays). */
ZEMBRA_HOST_API const ZembraCapacities* zembra_result_capacities(const ZembraResult* result);

/* 1 when the input is a beatmap by its header line, by the rule of
 * zembra_has_format_header; 0 otherwise. */
ZEMBRA_HOST_API int zembra_result_has_format_header(const ZembraResult* result);

/* Frees the result and everything it owns; NULL is ignored. */
ZEMBRA_HOST_API void zembra_result_free(ZembraResult* result);

/* ---- JSON ---------------------------------------------------------------- */

/* Layout flag of zembra_write_json: the whole document on one line (a JSON
 * Lines record), instead of indented. */
#define ZEMBRA_JSON_ONE_LINE 1u

/* Writes a parsed record as the JSON zembra-dump prints: the one definition
 * of the JSON form (members, order, numbers; docs/hosts.md lists them).
 * `path` (`path_size` bytes, NUL not needed) may be NULL: then the document
 * has no "path" member. `header_found` is what zembra_has_format_header
 * (or zembra_result_has_format_header) said; it is written as the member
 * "format_header". `flags`: 0 for the indented form (what zembra-dump prints
 * for one file), ZEMBRA_JSON_ONE_LINE for one line; other bits are refused.
 *
 * The text rule: map text that is not valid UTF-8 is written with one
 * U+FFFD per maximal ill-formed subsequence; a path that is not valid UTF-8
 * is written so in "path" and in its exact bytes, base64, in "path_bytes".
 * So the output is valid UTF-8 JSON whatever the input.
 *
 * On success *json holds *json_size bytes, ending in a newline and followed
 * by a NUL (not counted); free it with zembra_free. On failure *json is NULL:
 * ZEMBRA_ERROR_ARGUMENT for a null `map`, `json` or `json_size` (or a null
 * `path` with a size) or an unknown flag, ZEMBRA_ERROR_MEMORY (the message
 * names the path) when memory runs out. */
ZEMBRA_HOST_API ZembraStatus zembra_write_json(const ZembraBeatmap* map, int header_found, const char* path,
                                               uint64_t path_size, uint32_t flags, char** json,
                                               uint64_t* json_size, char* error, size_t error_size);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZEMBRA_HOST_H */
