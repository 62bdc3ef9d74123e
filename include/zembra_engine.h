/*
 * zembra engine: the public binary interface.
 *
 * A host loads the library, calls zembra_engine_v2() once and then calls
 * parse() through the returned record as often as it likes, from any thread,
 * each call on its own Beatmap. Every record below is a fixed binary layout
 * (little-endian, 8-byte pointers); the static assertions at the end pin each
 * size and offset so that a host built separately sees the same bytes.
 *
 * The WebAssembly build (wasm32) has 4-byte pointers. Every pointer member
 * below is followed by a member that aligns to 8, or ends a record aligned
 * to 8, so there a pointer takes the low 4 bytes of an 8-byte slot and the
 * other 4 are padding: every offset and size pinned below holds on wasm32
 * too.
 *
 * Usable from C11 and C++.
 */
#ifndef ZEMBRA_ENGINE_H
#define ZEMBRA_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A view of bytes owned by someone else (the caller's input). */
typedef struct StrView {
    const char* data;
    uint64_t size;
} StrView;

/* A caller-owned array: on entry `count` is the capacity of `items`, on
 * return the number of elements written. */
#ifdef __cplusplus
} /* extern "C" */
template <typename T>
struct OutArray {
    T* items;
    uint64_t count;
};
#define ZEMBRA_OUT_ARRAY(T) OutArray<T>
extern "C" {
#else
#define ZEMBRA_OUT_ARRAY(T) \
    struct {                \
        T* items;           \
        uint64_t count;     \
    }
#endif

/* Section numbers; bit n of a SectionMask (1u << n) selects section n. */
typedef uint8_t SectionId;
enum {
    SectionGeneral = 1,
    SectionEditor = 2,
    SectionMetadata = 3,
    SectionDifficulty = 4,
    SectionEvents = 5,
    SectionTimingPoints = 6,
    SectionColours = 7,
    SectionHitObjects = 8,
    /* Any other section header. Requesting bit 9 keeps unknown sections from
     * ending the parse early; they are still skipped. */
    SectionUnknown = 9
};
typedef uint32_t SectionMask;
#define ZEMBRA_SECTION_BIT(id) (1u << (id))
#define ZEMBRA_ALL_SECTIONS 0x3FEu

/* One break of the [Events] section; times include the version offset. */
typedef struct BreakPeriod {
    double StartTime;
    double EndTime;
} BreakPeriod;

/* One combo colour: red * 65536 + green * 256 + blue. */
typedef uint32_t ComboColour;

typedef struct TimingPoint {
    double Time;
    double BeatLength; /* a quiet NaN for some inherited points */
    int32_t Meter;
    int32_t SampleSet;
    int32_t SampleIndex;
    int32_t Volume;
    uint8_t Uninherited;
    uint8_t Padding[3];
    int32_t Effects;
} TimingPoint;

typedef struct HitObject {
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
    StrView HitSample;
} HitObject;

typedef struct Slider {
    uint32_t FirstPoint;
    uint32_t PointCount;
    uint32_t FirstSegment;
    uint32_t SegmentCount;
    int32_t Slides;
    char CurveType; /* 'B', 'C', 'L' or 'P' */
    uint8_t Padding[3];
    double Length;
    StrView EdgeSounds;
    StrView EdgeSets;
} Slider;

typedef struct PathSegment {
    char Type; /* 'B', 'C', 'L' or 'P' */
    uint8_t Padding0[3];
    uint32_t Degree; /* meaningful only when HasDegree is 1 */
    uint8_t HasDegree;
    uint8_t Padding1[3];
    uint32_t FirstPoint; /* relative to the slider's FirstPoint */
    uint32_t PointCount;
} PathSegment;

typedef struct PathPoint {
    float X;
    float Y;
} PathPoint;

/* The output record. The engine clears nothing: a member keeps the caller's
 * value unless the file (or the end-of-call step) writes it. The padding and
 * reserved bytes are never read or written. */
typedef struct Beatmap {
    int32_t FormatVersion;
    uint8_t Padding0[4];
    StrView AudioFilename;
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
    StrView OverlayPosition;
    StrView SkinPreference;
    StrView Bookmarks;
    double DistanceSpacing;
    int32_t BeatDivisor;
    int32_t GridSize;
    double TimelineZoom;
    StrView Title;
    StrView TitleUnicode;
    StrView Artist;
    StrView ArtistUnicode;
    StrView Creator;
    StrView Version;
    StrView Source;
    StrView Tags;
    int64_t BeatmapID;
    int64_t BeatmapSetID;
    double HPDrainRate;
    double CircleSize;
    double OverallDifficulty;
    double ApproachRate;
    double SliderMultiplier;
    double SliderTickRate;
    StrView BackgroundFilename;
    StrView VideoFilename;
    ZEMBRA_OUT_ARRAY(BreakPeriod) Breaks;
    ZEMBRA_OUT_ARRAY(ComboColour) ComboColours;
    ZEMBRA_OUT_ARRAY(TimingPoint) TimingPoints;
    ZEMBRA_OUT_ARRAY(HitObject) HitObjects;
    ZEMBRA_OUT_ARRAY(Slider) Sliders;
    ZEMBRA_OUT_ARRAY(PathSegment) PathSegments;
    ZEMBRA_OUT_ARRAY(PathPoint) PathPoints;
    ZEMBRA_OUT_ARRAY(double) VelocityPresets;
    uint8_t Reserved[48];
    /* Added to by every call; the caller zeroes them. */
    uint32_t FastObjectLines;
    uint32_t GeneralObjectLines;
    uint32_t RejectedLines;
    uint32_t SkippedEventLines;
} Beatmap;

typedef void (*ZembraParseFn)(const StrView* input, Beatmap* out, const SectionMask* sections);

typedef struct EngineInterface {
    uint64_t version; /* always 1 */
    ZembraParseFn parse;
} EngineInterface;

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
ZEMBRA_EXPORT const EngineInterface* zembra_engine_v2(void);

typedef const EngineInterface* (*ZembraEngineEntry)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout pins: a mismatch here is a broken binary interface. ---- */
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
ZEMBRA_LAYOUT_ASSERT(sizeof(StrView) == 16 && ZEMBRA_ALIGNOF(StrView) == 8, "StrView");
ZEMBRA_AT(StrView, data, 0);
ZEMBRA_AT(StrView, size, 8);

ZEMBRA_LAYOUT_ASSERT(sizeof(BreakPeriod) == 16, "BreakPeriod size");
ZEMBRA_AT(BreakPeriod, StartTime, 0);
ZEMBRA_AT(BreakPeriod, EndTime, 8);
ZEMBRA_LAYOUT_ASSERT(sizeof(ComboColour) == 4, "ComboColour size");

ZEMBRA_LAYOUT_ASSERT(sizeof(TimingPoint) == 40, "TimingPoint size");
ZEMBRA_AT(TimingPoint, Time, 0);
ZEMBRA_AT(TimingPoint, BeatLength, 8);
ZEMBRA_AT(TimingPoint, Meter, 16);
ZEMBRA_AT(TimingPoint, SampleSet, 20);
ZEMBRA_AT(TimingPoint, SampleIndex, 24);
ZEMBRA_AT(TimingPoint, Volume, 28);
ZEMBRA_AT(TimingPoint, Uninherited, 32);
ZEMBRA_AT(TimingPoint, Effects, 36);

ZEMBRA_LAYOUT_ASSERT(sizeof(HitObject) == 56, "HitObject size");
ZEMBRA_AT(HitObject, X, 0);
ZEMBRA_AT(HitObject, Y, 4);
ZEMBRA_AT(HitObject, Type, 8);
ZEMBRA_AT(HitObject, HitSound, 12);
ZEMBRA_AT(HitObject, Time, 16);
ZEMBRA_AT(HitObject, EndTime, 24);
ZEMBRA_AT(HitObject, SliderIndex, 32);
ZEMBRA_AT(HitObject, NewCombo, 36);
ZEMBRA_AT(HitObject, ComboSkip, 37);
ZEMBRA_AT(HitObject, HitSample, 40);

ZEMBRA_LAYOUT_ASSERT(sizeof(Slider) == 64 && ZEMBRA_ALIGNOF(Slider) == 8, "Slider");
ZEMBRA_AT(Slider, FirstPoint, 0);
ZEMBRA_AT(Slider, PointCount, 4);
ZEMBRA_AT(Slider, FirstSegment, 8);
ZEMBRA_AT(Slider, SegmentCount, 12);
ZEMBRA_AT(Slider, Slides, 16);
ZEMBRA_AT(Slider, CurveType, 20);
ZEMBRA_AT(Slider, Length, 24);
ZEMBRA_AT(Slider, EdgeSounds, 32);
ZEMBRA_AT(Slider, EdgeSets, 48);

ZEMBRA_LAYOUT_ASSERT(sizeof(PathSegment) == 20 && ZEMBRA_ALIGNOF(PathSegment) == 4, "PathSegment");
ZEMBRA_AT(PathSegment, Type, 0);
ZEMBRA_AT(PathSegment, Degree, 4);
ZEMBRA_AT(PathSegment, HasDegree, 8);
ZEMBRA_AT(PathSegment, FirstPoint, 12);
ZEMBRA_AT(PathSegment, PointCount, 16);

ZEMBRA_LAYOUT_ASSERT(sizeof(PathPoint) == 8 && ZEMBRA_ALIGNOF(PathPoint) == 4, "PathPoint");
ZEMBRA_AT(PathPoint, X, 0);
ZEMBRA_AT(PathPoint, Y, 4);

ZEMBRA_LAYOUT_ASSERT(sizeof(EngineInterface) == 16, "EngineInterface size");
ZEMBRA_AT(EngineInterface, version, 0);
ZEMBRA_AT(EngineInterface, parse, 8);

ZEMBRA_LAYOUT_ASSERT(sizeof(Beatmap) == 560 && ZEMBRA_ALIGNOF(Beatmap) == 8, "Beatmap");
ZEMBRA_AT(Beatmap, FormatVersion, 0);
ZEMBRA_AT(Beatmap, Padding0, 4);
ZEMBRA_AT(Beatmap, AudioFilename, 8);
ZEMBRA_AT(Beatmap, AudioLeadIn, 24);
ZEMBRA_AT(Beatmap, PreviewTime, 28);
ZEMBRA_AT(Beatmap, Countdown, 32);
ZEMBRA_AT(Beatmap, SampleSet, 36);
ZEMBRA_AT(Beatmap, SampleVolume, 40);
ZEMBRA_AT(Beatmap, Padding1, 44);
ZEMBRA_AT(Beatmap, StackLeniency, 48);
ZEMBRA_AT(Beatmap, Mode, 56);
ZEMBRA_AT(Beatmap, LetterboxInBreaks, 60);
ZEMBRA_AT(Beatmap, WidescreenStoryboard, 61);
ZEMBRA_AT(Beatmap, EpilepsyWarning, 62);
ZEMBRA_AT(Beatmap, SpecialStyle, 63);
ZEMBRA_AT(Beatmap, UseSkinSprites, 64);
ZEMBRA_AT(Beatmap, SamplesMatchPlaybackRate, 65);
ZEMBRA_AT(Beatmap, Padding2, 66);
ZEMBRA_AT(Beatmap, CountdownOffset, 68);
ZEMBRA_AT(Beatmap, OverlayPosition, 72);
ZEMBRA_AT(Beatmap, SkinPreference, 88);
ZEMBRA_AT(Beatmap, Bookmarks, 104);
ZEMBRA_AT(Beatmap, DistanceSpacing, 120);
ZEMBRA_AT(Beatmap, BeatDivisor, 128);
ZEMBRA_AT(Beatmap, GridSize, 132);
ZEMBRA_AT(Beatmap, TimelineZoom, 136);
ZEMBRA_AT(Beatmap, Title, 144);
ZEMBRA_AT(Beatmap, TitleUnicode, 160);
ZEMBRA_AT(Beatmap, Artist, 176);
ZEMBRA_AT(Beatmap, ArtistUnicode, 192);
ZEMBRA_AT(Beatmap, Creator, 208);
ZEMBRA_AT(Beatmap, Version, 224);
ZEMBRA_AT(Beatmap, Source, 240);
ZEMBRA_AT(Beatmap, Tags, 256);
ZEMBRA_AT(Beatmap, BeatmapID, 272);
ZEMBRA_AT(Beatmap, BeatmapSetID, 280);
ZEMBRA_AT(Beatmap, HPDrainRate, 288);
ZEMBRA_AT(Beatmap, CircleSize, 296);
ZEMBRA_AT(Beatmap, OverallDifficulty, 304);
ZEMBRA_AT(Beatmap, ApproachRate, 312);
ZEMBRA_AT(Beatmap, SliderMultiplier, 320);
ZEMBRA_AT(Beatmap, SliderTickRate, 328);
ZEMBRA_AT(Beatmap, BackgroundFilename, 336);
ZEMBRA_AT(Beatmap, VideoFilename, 352);
ZEMBRA_AT(Beatmap, Breaks, 368);
ZEMBRA_AT(Beatmap, ComboColours, 384);
ZEMBRA_AT(Beatmap, TimingPoints, 400);
ZEMBRA_AT(Beatmap, HitObjects, 416);
ZEMBRA_AT(Beatmap, Sliders, 432);
ZEMBRA_AT(Beatmap, PathSegments, 448);
ZEMBRA_AT(Beatmap, PathPoints, 464);
ZEMBRA_AT(Beatmap, VelocityPresets, 480);
ZEMBRA_AT(Beatmap, Reserved, 496);
ZEMBRA_AT(Beatmap, FastObjectLines, 544);
ZEMBRA_AT(Beatmap, GeneralObjectLines, 548);
ZEMBRA_AT(Beatmap, RejectedLines, 552);
ZEMBRA_AT(Beatmap, SkippedEventLines, 556);

#undef ZEMBRA_AT
#undef ZEMBRA_LAYOUT_ASSERT
#undef ZEMBRA_ALIGNOF

#endif /* ZEMBRA_ENGINE_H */
