/*
 * zembra engine: the public binary interface.
 *
 * A host loads the library, calls zembra_engine_v2() once and then calls
 * parse() through the returned record as often as it likes, from any thread,
 * each call on its own ZembraBeatmap. Every record below is a fixed binary
 * layout (little-endian, 8-byte pointers); the static assertions at the end
 * pin each size and offset so that a host built separately sees the same
 * bytes.
 *
 * Names: in C every public type is Zembra-prefixed (ZembraBeatmap,
 * ZembraHitObject, ...) and every constant ZEMBRA_-prefixed
 * (ZEMBRA_SECTION_HIT_OBJECTS), so they cannot clash with a host's own
 * Beatmap or Slider. C++ sees the same records in namespace zembra under
 * their short names (zembra::Beatmap, zembra::HitObject, zembra::OutArray,
 * zembra::SectionHitObjects). A host that wants the short names globally
 * defines ZEMBRA_SHORT_NAMES before including this header.
 *
 * The "v2" of the export names this binary interface: the records below and
 * the parse call's signature. A library whose records or call change gets a
 * new export name, so a host can never take one interface for another. The
 * interface record's `version` (1) counts compatible revisions within v2.
 *
 * The WebAssembly build (wasm32) has 4-byte pointers. Every pointer member
 * below is followed by a member that aligns to 8, or ends a record aligned
 * to 8, so there a pointer takes the low 4 bytes of an 8-byte slot and the
 * other 4 are padding: every offset and size pinned below holds on wasm32
 * too.
 *
 * Usable from C99 and later and from C++; the layout pins are checked under
 * C11 and C++.
 */
#ifndef ZEMBRA_ENGINE_H
#define ZEMBRA_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace zembra {
/* A caller-owned array: on entry `count` is the capacity of `items`, on
 * return the number of elements written. */
template <typename T>
struct OutArray {
    T* items;
    uint64_t count;
};
}  // namespace zembra
#define ZEMBRA_OUT_ARRAY(T) ::zembra::OutArray<T>
#else
/* A caller-owned array: on entry `count` is the capacity of `items`, on
 * return the number of elements written. */
#define ZEMBRA_OUT_ARRAY(T) \
    struct {                \
        T* items;           \
        uint64_t count;     \
    }
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A view of bytes owned by someone else (the caller's input). */
typedef struct ZembraStrView {
    const char* data;
    uint64_t size;
} ZembraStrView;

/* Section numbers; bit n of a ZembraSectionMask (1u << n) selects section n. */
typedef uint8_t ZembraSectionId;
enum {
    ZEMBRA_SECTION_GENERAL = 1,
    ZEMBRA_SECTION_EDITOR = 2,
    ZEMBRA_SECTION_METADATA = 3,
    ZEMBRA_SECTION_DIFFICULTY = 4,
    ZEMBRA_SECTION_EVENTS = 5,
    ZEMBRA_SECTION_TIMING_POINTS = 6,
    ZEMBRA_SECTION_COLOURS = 7,
    ZEMBRA_SECTION_HIT_OBJECTS = 8,
    /* Any other section header. Requesting bit 9 keeps unknown sections from
     * ending the parse early; they are still skipped. */
    ZEMBRA_SECTION_UNKNOWN = 9
};
typedef uint32_t ZembraSectionMask;
#define ZEMBRA_SECTION_BIT(id) (1u << (id))
#define ZEMBRA_ALL_SECTIONS 0x3FEu

/* One break of the [Events] section; times include the version offset. */
typedef struct ZembraBreakPeriod {
    double StartTime;
    double EndTime;
} ZembraBreakPeriod;

/* One combo colour: red * 65536 + green * 256 + blue. */
typedef uint32_t ZembraComboColour;

typedef struct ZembraTimingPoint {
    double Time;
    double BeatLength; /* a quiet NaN for some inherited points */
    int32_t Meter;
    int32_t SampleSet;
    int32_t SampleIndex;
    int32_t Volume;
    uint8_t Uninherited;
    uint8_t Padding[3];
    int32_t Effects;
} ZembraTimingPoint;

typedef struct ZembraHitObject {
    float X;
    float Y;
    int32_t Type;
    int32_t HitSound;
    double Time;
    double EndTime;
    int32_t SliderIndex; /* index in Sliders, or -1 */
    uint8_t NewCombo;
    uint8_t ComboSkip;
    uint8_t Padding[2];
    ZembraStrView HitSample;
} ZembraHitObject;

typedef struct ZembraSlider {
    uint32_t FirstPoint;
    uint32_t PointCount;
    uint32_t FirstSegment;
    uint32_t SegmentCount;
    int32_t Slides;
    char CurveType; /* 'B', 'C', 'L' or 'P' */
    uint8_t Padding[3];
    double Length;
    ZembraStrView EdgeSounds;
    ZembraStrView EdgeSets;
} ZembraSlider;

typedef struct ZembraPathSegment {
    char Type; /* 'B', 'C', 'L' or 'P' */
    uint8_t Padding0[3];
    uint32_t Degree; /* meaningful only when HasDegree is 1 */
    uint8_t HasDegree;
    uint8_t Padding1[3];
    uint32_t FirstPoint; /* relative to the slider's FirstPoint */
    uint32_t PointCount;
} ZembraPathSegment;

typedef struct ZembraPathPoint {
    float X;
    float Y;
} ZembraPathPoint;

/* The output record. The engine clears nothing: a member keeps the caller's
 * value unless the file (or the end-of-call step) writes it. The padding and
 * reserved bytes are never read or written. */
typedef struct ZembraBeatmap {
    int32_t FormatVersion;
    uint8_t Padding0[4];
    ZembraStrView AudioFilename;
    int32_t AudioLeadIn;
    int32_t PreviewTime;
    int32_t Countdown;
    int32_t SampleSet;
    int32_t SampleVolume;
    uint8_t Padding1[4];
    double StackLeniency;
    int32_t Mode;
    uint8_t LetterboxInBreaks;
    uint8_t WidescreenStoryboard;
    uint8_t EpilepsyWarning;
    uint8_t SpecialStyle;
    uint8_t UseSkinSprites;
    uint8_t SamplesMatchPlaybackRate;
    uint8_t Padding2[2];
    int32_t CountdownOffset;
    ZembraStrView OverlayPosition;
    ZembraStrView SkinPreference;
    ZembraStrView Bookmarks;
    double DistanceSpacing;
    int32_t BeatDivisor;
    int32_t GridSize;
    double TimelineZoom;
    ZembraStrView Title;
    ZembraStrView TitleUnicode;
    ZembraStrView Artist;
    ZembraStrView ArtistUnicode;
    ZembraStrView Creator;
    ZembraStrView Version;
    ZembraStrView Source;
    ZembraStrView Tags;
    int64_t BeatmapID;
    int64_t BeatmapSetID;
    double HPDrainRate;
    double CircleSize;
    double OverallDifficulty;
    double ApproachRate;
    double SliderMultiplier;
    double SliderTickRate;
    ZembraStrView BackgroundFilename;
    ZembraStrView VideoFilename;
    ZEMBRA_OUT_ARRAY(ZembraBreakPeriod) Breaks;
    ZEMBRA_OUT_ARRAY(ZembraComboColour) ComboColours;
    ZEMBRA_OUT_ARRAY(ZembraTimingPoint) TimingPoints;
    ZEMBRA_OUT_ARRAY(ZembraHitObject) HitObjects;
    ZEMBRA_OUT_ARRAY(ZembraSlider) Sliders;
    ZEMBRA_OUT_ARRAY(ZembraPathSegment) PathSegments;
    ZEMBRA_OUT_ARRAY(ZembraPathPoint) PathPoints;
    ZEMBRA_OUT_ARRAY(double) VelocityPresets;
    uint8_t Reserved[48];
    /* Added to by every call; the caller zeroes them. */
    uint32_t FastObjectLines;
    uint32_t GeneralObjectLines;
    uint32_t RejectedLines;
    uint32_t SkippedEventLines;
} ZembraBeatmap;

typedef void (*ZembraParseFn)(const ZembraStrView* input, ZembraBeatmap* out, const ZembraSectionMask* sections);

typedef struct ZembraEngineInterface {
    uint64_t version; /* always 1 */
    ZembraParseFn parse;
} ZembraEngineInterface;

#if defined(_WIN32)
#if defined(ZEMBRA_BUILDING_ENGINE)
#define ZEMBRA_EXPORT __declspec(dllexport)
#else
#define ZEMBRA_EXPORT __declspec(dllimport)
#endif
#else
#define ZEMBRA_EXPORT __attribute__((visibility("default")))
#endif

/* The library's only export: the constant interface record. */
ZEMBRA_EXPORT const ZembraEngineInterface* zembra_engine_v2(void);

typedef const ZembraEngineInterface* (*ZembraEngineEntry)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- The same records under their short names ---- */
#ifdef __cplusplus
namespace zembra {
using StrView = ::ZembraStrView;
using SectionId = ::ZembraSectionId;
using SectionMask = ::ZembraSectionMask;
using BreakPeriod = ::ZembraBreakPeriod;
using ComboColour = ::ZembraComboColour;
using TimingPoint = ::ZembraTimingPoint;
using HitObject = ::ZembraHitObject;
using Slider = ::ZembraSlider;
using PathSegment = ::ZembraPathSegment;
using PathPoint = ::ZembraPathPoint;
using Beatmap = ::ZembraBeatmap;
using EngineInterface = ::ZembraEngineInterface;
inline constexpr SectionId SectionGeneral = ZEMBRA_SECTION_GENERAL;
inline constexpr SectionId SectionEditor = ZEMBRA_SECTION_EDITOR;
inline constexpr SectionId SectionMetadata = ZEMBRA_SECTION_METADATA;
inline constexpr SectionId SectionDifficulty = ZEMBRA_SECTION_DIFFICULTY;
inline constexpr SectionId SectionEvents = ZEMBRA_SECTION_EVENTS;
inline constexpr SectionId SectionTimingPoints = ZEMBRA_SECTION_TIMING_POINTS;
inline constexpr SectionId SectionColours = ZEMBRA_SECTION_COLOURS;
inline constexpr SectionId SectionHitObjects = ZEMBRA_SECTION_HIT_OBJECTS;
inline constexpr SectionId SectionUnknown = ZEMBRA_SECTION_UNKNOWN;
}  // namespace zembra
#endif

/* A host that wants the short names at global scope (as earlier releases
 * had them) opts in; they are the same types, so both spellings mix. */
#ifdef ZEMBRA_SHORT_NAMES
#ifdef __cplusplus
using zembra::Beatmap;
using zembra::BreakPeriod;
using zembra::ComboColour;
using zembra::EngineInterface;
using zembra::HitObject;
using zembra::OutArray;
using zembra::PathPoint;
using zembra::PathSegment;
using zembra::SectionColours;
using zembra::SectionDifficulty;
using zembra::SectionEditor;
using zembra::SectionEvents;
using zembra::SectionGeneral;
using zembra::SectionHitObjects;
using zembra::SectionId;
using zembra::SectionMask;
using zembra::SectionMetadata;
using zembra::SectionTimingPoints;
using zembra::SectionUnknown;
using zembra::Slider;
using zembra::StrView;
using zembra::TimingPoint;
#else
typedef ZembraStrView StrView;
typedef ZembraSectionId SectionId;
typedef ZembraSectionMask SectionMask;
typedef ZembraBreakPeriod BreakPeriod;
typedef ZembraComboColour ComboColour;
typedef ZembraTimingPoint TimingPoint;
typedef ZembraHitObject HitObject;
typedef ZembraSlider Slider;
typedef ZembraPathSegment PathSegment;
typedef ZembraPathPoint PathPoint;
typedef ZembraBeatmap Beatmap;
typedef ZembraEngineInterface EngineInterface;
enum {
    SectionGeneral = ZEMBRA_SECTION_GENERAL,
    SectionEditor = ZEMBRA_SECTION_EDITOR,
    SectionMetadata = ZEMBRA_SECTION_METADATA,
    SectionDifficulty = ZEMBRA_SECTION_DIFFICULTY,
    SectionEvents = ZEMBRA_SECTION_EVENTS,
    SectionTimingPoints = ZEMBRA_SECTION_TIMING_POINTS,
    SectionColours = ZEMBRA_SECTION_COLOURS,
    SectionHitObjects = ZEMBRA_SECTION_HIT_OBJECTS,
    SectionUnknown = ZEMBRA_SECTION_UNKNOWN
};
#endif
#endif /* ZEMBRA_SHORT_NAMES */

/* ---- Layout pins: a mismatch here is a broken binary interface. ---- */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define ZEMBRA_CHECK_LAYOUT 1
#ifdef __cplusplus
#define ZEMBRA_LAYOUT_ASSERT(cond, msg) static_assert(cond, msg)
#define ZEMBRA_ALIGNOF(T) alignof(T)
#else
#define ZEMBRA_LAYOUT_ASSERT(cond, msg) _Static_assert(cond, msg)
#define ZEMBRA_ALIGNOF(T) _Alignof(T)
#endif
#define ZEMBRA_AT(T, m, off) ZEMBRA_LAYOUT_ASSERT(offsetof(T, m) == (off), #T "." #m " offset")

#if defined(__wasm32__)
ZEMBRA_LAYOUT_ASSERT(sizeof(void*) == 4, "wasm32 pointers, each in an 8-byte slot");
#else
ZEMBRA_LAYOUT_ASSERT(sizeof(void*) == 8, "64-bit pointers");
#endif
ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraStrView) == 16 && ZEMBRA_ALIGNOF(ZembraStrView) == 8, "ZembraStrView");
ZEMBRA_AT(ZembraStrView, data, 0);
ZEMBRA_AT(ZembraStrView, size, 8);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraBreakPeriod) == 16, "ZembraBreakPeriod size");
ZEMBRA_AT(ZembraBreakPeriod, StartTime, 0);
ZEMBRA_AT(ZembraBreakPeriod, EndTime, 8);
ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraComboColour) == 4, "ZembraComboColour size");

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraTimingPoint) == 40, "ZembraTimingPoint size");
ZEMBRA_AT(ZembraTimingPoint, Time, 0);
ZEMBRA_AT(ZembraTimingPoint, BeatLength, 8);
ZEMBRA_AT(ZembraTimingPoint, Meter, 16);
ZEMBRA_AT(ZembraTimingPoint, SampleSet, 20);
ZEMBRA_AT(ZembraTimingPoint, SampleIndex, 24);
ZEMBRA_AT(ZembraTimingPoint, Volume, 28);
ZEMBRA_AT(ZembraTimingPoint, Uninherited, 32);
ZEMBRA_AT(ZembraTimingPoint, Effects, 36);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraHitObject) == 56, "ZembraHitObject size");
ZEMBRA_AT(ZembraHitObject, X, 0);
ZEMBRA_AT(ZembraHitObject, Y, 4);
ZEMBRA_AT(ZembraHitObject, Type, 8);
ZEMBRA_AT(ZembraHitObject, HitSound, 12);
ZEMBRA_AT(ZembraHitObject, Time, 16);
ZEMBRA_AT(ZembraHitObject, EndTime, 24);
ZEMBRA_AT(ZembraHitObject, SliderIndex, 32);
ZEMBRA_AT(ZembraHitObject, NewCombo, 36);
ZEMBRA_AT(ZembraHitObject, ComboSkip, 37);
ZEMBRA_AT(ZembraHitObject, HitSample, 40);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraSlider) == 64 && ZEMBRA_ALIGNOF(ZembraSlider) == 8, "ZembraSlider");
ZEMBRA_AT(ZembraSlider, FirstPoint, 0);
ZEMBRA_AT(ZembraSlider, PointCount, 4);
ZEMBRA_AT(ZembraSlider, FirstSegment, 8);
ZEMBRA_AT(ZembraSlider, SegmentCount, 12);
ZEMBRA_AT(ZembraSlider, Slides, 16);
ZEMBRA_AT(ZembraSlider, CurveType, 20);
ZEMBRA_AT(ZembraSlider, Length, 24);
ZEMBRA_AT(ZembraSlider, EdgeSounds, 32);
ZEMBRA_AT(ZembraSlider, EdgeSets, 48);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraPathSegment) == 20 && ZEMBRA_ALIGNOF(ZembraPathSegment) == 4, "ZembraPathSegment");
ZEMBRA_AT(ZembraPathSegment, Type, 0);
ZEMBRA_AT(ZembraPathSegment, Degree, 4);
ZEMBRA_AT(ZembraPathSegment, HasDegree, 8);
ZEMBRA_AT(ZembraPathSegment, FirstPoint, 12);
ZEMBRA_AT(ZembraPathSegment, PointCount, 16);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraPathPoint) == 8 && ZEMBRA_ALIGNOF(ZembraPathPoint) == 4, "ZembraPathPoint");
ZEMBRA_AT(ZembraPathPoint, X, 0);
ZEMBRA_AT(ZembraPathPoint, Y, 4);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraEngineInterface) == 16, "ZembraEngineInterface size");
ZEMBRA_AT(ZembraEngineInterface, version, 0);
ZEMBRA_AT(ZembraEngineInterface, parse, 8);

ZEMBRA_LAYOUT_ASSERT(sizeof(ZembraBeatmap) == 560 && ZEMBRA_ALIGNOF(ZembraBeatmap) == 8, "ZembraBeatmap");
ZEMBRA_AT(ZembraBeatmap, FormatVersion, 0);
ZEMBRA_AT(ZembraBeatmap, Padding0, 4);
ZEMBRA_AT(ZembraBeatmap, AudioFilename, 8);
ZEMBRA_AT(ZembraBeatmap, AudioLeadIn, 24);
ZEMBRA_AT(ZembraBeatmap, PreviewTime, 28);
ZEMBRA_AT(ZembraBeatmap, Countdown, 32);
ZEMBRA_AT(ZembraBeatmap, SampleSet, 36);
ZEMBRA_AT(ZembraBeatmap, SampleVolume, 40);
ZEMBRA_AT(ZembraBeatmap, Padding1, 44);
ZEMBRA_AT(ZembraBeatmap, StackLeniency, 48);
ZEMBRA_AT(ZembraBeatmap, Mode, 56);
ZEMBRA_AT(ZembraBeatmap, LetterboxInBreaks, 60);
ZEMBRA_AT(ZembraBeatmap, WidescreenStoryboard, 61);
ZEMBRA_AT(ZembraBeatmap, EpilepsyWarning, 62);
ZEMBRA_AT(ZembraBeatmap, SpecialStyle, 63);
ZEMBRA_AT(ZembraBeatmap, UseSkinSprites, 64);
ZEMBRA_AT(ZembraBeatmap, SamplesMatchPlaybackRate, 65);
ZEMBRA_AT(ZembraBeatmap, Padding2, 66);
ZEMBRA_AT(ZembraBeatmap, CountdownOffset, 68);
ZEMBRA_AT(ZembraBeatmap, OverlayPosition, 72);
ZEMBRA_AT(ZembraBeatmap, SkinPreference, 88);
ZEMBRA_AT(ZembraBeatmap, Bookmarks, 104);
ZEMBRA_AT(ZembraBeatmap, DistanceSpacing, 120);
ZEMBRA_AT(ZembraBeatmap, BeatDivisor, 128);
ZEMBRA_AT(ZembraBeatmap, GridSize, 132);
ZEMBRA_AT(ZembraBeatmap, TimelineZoom, 136);
ZEMBRA_AT(ZembraBeatmap, Title, 144);
ZEMBRA_AT(ZembraBeatmap, TitleUnicode, 160);
ZEMBRA_AT(ZembraBeatmap, Artist, 176);
ZEMBRA_AT(ZembraBeatmap, ArtistUnicode, 192);
ZEMBRA_AT(ZembraBeatmap, Creator, 208);
ZEMBRA_AT(ZembraBeatmap, Version, 224);
ZEMBRA_AT(ZembraBeatmap, Source, 240);
ZEMBRA_AT(ZembraBeatmap, Tags, 256);
ZEMBRA_AT(ZembraBeatmap, BeatmapID, 272);
ZEMBRA_AT(ZembraBeatmap, BeatmapSetID, 280);
ZEMBRA_AT(ZembraBeatmap, HPDrainRate, 288);
ZEMBRA_AT(ZembraBeatmap, CircleSize, 296);
ZEMBRA_AT(ZembraBeatmap, OverallDifficulty, 304);
ZEMBRA_AT(ZembraBeatmap, ApproachRate, 312);
ZEMBRA_AT(ZembraBeatmap, SliderMultiplier, 320);
ZEMBRA_AT(ZembraBeatmap, SliderTickRate, 328);
ZEMBRA_AT(ZembraBeatmap, BackgroundFilename, 336);
ZEMBRA_AT(ZembraBeatmap, VideoFilename, 352);
ZEMBRA_AT(ZembraBeatmap, Breaks, 368);
ZEMBRA_AT(ZembraBeatmap, ComboColours, 384);
ZEMBRA_AT(ZembraBeatmap, TimingPoints, 400);
ZEMBRA_AT(ZembraBeatmap, HitObjects, 416);
ZEMBRA_AT(ZembraBeatmap, Sliders, 432);
ZEMBRA_AT(ZembraBeatmap, PathSegments, 448);
ZEMBRA_AT(ZembraBeatmap, PathPoints, 464);
ZEMBRA_AT(ZembraBeatmap, VelocityPresets, 480);
ZEMBRA_AT(ZembraBeatmap, Reserved, 496);
ZEMBRA_AT(ZembraBeatmap, FastObjectLines, 544);
ZEMBRA_AT(ZembraBeatmap, GeneralObjectLines, 548);
ZEMBRA_AT(ZembraBeatmap, RejectedLines, 552);
ZEMBRA_AT(ZembraBeatmap, SkippedEventLines, 556);

#undef ZEMBRA_AT
#undef ZEMBRA_LAYOUT_ASSERT
#undef ZEMBRA_ALIGNOF
#undef ZEMBRA_CHECK_LAYOUT
#endif /* C11 or C++ */

#endif /* ZEMBRA_ENGINE_H */
