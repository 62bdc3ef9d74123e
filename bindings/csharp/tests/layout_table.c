/* Prints the binary layout of every record of the public headers as the C
 * compiler lays them out, for the C# layout check to hold the managed
 * declarations against:
 *
 *   struct  NAME SIZE
 *   field   STRUCT MEMBER OFFSET SIZE KIND
 *   element Beatmap ARRAY SIZE TYPE  (the size of one element of that array
 *                                     and its record, or its KIND)
 *   alias   NAME SIZE KIND
 *
 * Offsets and sizes come from offsetof and sizeof alone. KIND is the class
 * of the member's C type (int32, float64, pointer, bytes for a byte array,
 * StrView, struct for the array records), so that a C# field of the right
 * size but the wrong type is caught too. Each list of members is checked
 * complete below: the records have no implicit padding, so the members'
 * sizes add up to the record's (a pointer counted as the 8-byte slot it
 * takes on every target: on wasm32 its 4 bytes and 4 of padding). */
#include <stddef.h>
#include <stdio.h>

#include "zembra_engine.h"
#include "zembra_host.h"

#define KIND_OF(expr)             \
    _Generic((expr),              \
        char: "char",             \
        uint8_t: "uint8",         \
        int32_t: "int32",         \
        uint32_t: "uint32",       \
        int64_t: "int64",         \
        uint64_t: "uint64",       \
        float: "float32",         \
        double: "float64",        \
        uint8_t*: "bytes",        \
        const char*: "pointer",   \
        BreakPeriod*: "pointer",  \
        ZembraParseFn: "pointer", \
        StrView: "StrView",       \
        default: "struct")

/* The record or kind of an array's elements. */
#define ELEMENT_OF(expr)             \
    _Generic((expr),                 \
        BreakPeriod: "BreakPeriod",  \
        TimingPoint: "TimingPoint",  \
        HitObject: "HitObject",      \
        Slider: "Slider",            \
        PathSegment: "PathSegment",  \
        PathPoint: "PathPoint",      \
        uint32_t: "uint32",          \
        double: "float64")

#define MEMBER(T, m) (((T*)0)->m)
#define IS_POINTER(expr) \
    _Generic((expr), const char*: 1, BreakPeriod*: 1, ZembraParseFn: 1, default: 0)
#define SLOT_SIZE(T, m) (IS_POINTER(MEMBER(T, m)) ? 8 : sizeof MEMBER(T, m))
#define PRINT_FIELD(T, m) \
    printf("field %s %s %zu %zu %s\n", #T, #m, offsetof(T, m), sizeof MEMBER(T, m), KIND_OF(MEMBER(T, m)));
#define ADD_SIZE(T, m) +SLOT_SIZE(T, m)
#define PRINT_ELEMENT(T, m) \
    printf("element %s %s %zu %s\n", #T, #m, sizeof *MEMBER(T, m).items, ELEMENT_OF(*MEMBER(T, m).items));
#define PRINT_STRUCT(T, MEMBERS)              \
    printf("struct %s %zu\n", #T, sizeof(T)); \
    MEMBERS(T, PRINT_FIELD)
#define CHECK_COMPLETE(T, MEMBERS) \
    _Static_assert(0 MEMBERS(T, ADD_SIZE) == sizeof(T), "a member of " #T " is missing from its list");

/* The C header's array record has no name (a macro makes one per element
 * type, all laid out alike): the Breaks member's type stands for them. */
typedef __typeof__(((Beatmap*)0)->Breaks) OutArray;

#define STR_VIEW(T, EACH) EACH(T, data) EACH(T, size)
#define OUT_ARRAY(T, EACH) EACH(T, items) EACH(T, count)
#define BREAK_PERIOD(T, EACH) EACH(T, StartTime) EACH(T, EndTime)
#define TIMING_POINT(T, EACH)                                                                   \
    EACH(T, Time) EACH(T, BeatLength) EACH(T, Meter) EACH(T, SampleSet) EACH(T, SampleIndex) \
    EACH(T, Volume) EACH(T, Uninherited) EACH(T, Padding) EACH(T, Effects)
#define HIT_OBJECT(T, EACH)                                                                        \
    EACH(T, X) EACH(T, Y) EACH(T, Type) EACH(T, HitSound) EACH(T, Time) EACH(T, EndTime)        \
    EACH(T, SliderIndex) EACH(T, NewCombo) EACH(T, ComboSkip) EACH(T, Padding) EACH(T, HitSample)
#define SLIDER(T, EACH)                                                                              \
    EACH(T, FirstPoint) EACH(T, PointCount) EACH(T, FirstSegment) EACH(T, SegmentCount)           \
    EACH(T, Slides) EACH(T, CurveType) EACH(T, Padding) EACH(T, Length) EACH(T, EdgeSounds)       \
    EACH(T, EdgeSets)
#define PATH_SEGMENT(T, EACH)                                                                       \
    EACH(T, Type) EACH(T, Padding0) EACH(T, Degree) EACH(T, HasDegree) EACH(T, Padding1)         \
    EACH(T, FirstPoint) EACH(T, PointCount)
#define PATH_POINT(T, EACH) EACH(T, X) EACH(T, Y)
#define ENGINE_INTERFACE(T, EACH) EACH(T, version) EACH(T, parse)
#define CAPACITIES(T, EACH)                                                                         \
    EACH(T, Breaks) EACH(T, ComboColours) EACH(T, TimingPoints) EACH(T, HitObjects)              \
    EACH(T, Sliders) EACH(T, PathSegments) EACH(T, PathPoints) EACH(T, VelocityPresets)
#define BEATMAP(T, EACH)                                                                            \
    EACH(T, FormatVersion) EACH(T, Padding0) EACH(T, AudioFilename) EACH(T, AudioLeadIn)         \
    EACH(T, PreviewTime) EACH(T, Countdown) EACH(T, SampleSet) EACH(T, SampleVolume)             \
    EACH(T, Padding1) EACH(T, StackLeniency) EACH(T, Mode) EACH(T, LetterboxInBreaks)            \
    EACH(T, WidescreenStoryboard) EACH(T, EpilepsyWarning) EACH(T, SpecialStyle)                  \
    EACH(T, UseSkinSprites) EACH(T, SamplesMatchPlaybackRate) EACH(T, Padding2)                  \
    EACH(T, CountdownOffset) EACH(T, OverlayPosition) EACH(T, SkinPreference) EACH(T, Bookmarks) \
    EACH(T, DistanceSpacing) EACH(T, BeatDivisor) EACH(T, GridSize) EACH(T, TimelineZoom)        \
    EACH(T, Title) EACH(T, TitleUnicode) EACH(T, Artist) EACH(T, ArtistUnicode) EACH(T, Creator) \
    EACH(T, Version) EACH(T, Source) EACH(T, Tags) EACH(T, BeatmapID) EACH(T, BeatmapSetID)      \
    EACH(T, HPDrainRate) EACH(T, CircleSize) EACH(T, OverallDifficulty) EACH(T, ApproachRate)    \
    EACH(T, SliderMultiplier) EACH(T, SliderTickRate) EACH(T, BackgroundFilename)                 \
    EACH(T, VideoFilename) EACH(T, Breaks) EACH(T, ComboColours) EACH(T, TimingPoints)           \
    EACH(T, HitObjects) EACH(T, Sliders) EACH(T, PathSegments) EACH(T, PathPoints)               \
    EACH(T, VelocityPresets) EACH(T, Reserved) EACH(T, FastObjectLines)                           \
    EACH(T, GeneralObjectLines) EACH(T, RejectedLines) EACH(T, SkippedEventLines)

#define ARRAYS(T, EACH)                                                                             \
    EACH(T, Breaks) EACH(T, ComboColours) EACH(T, TimingPoints) EACH(T, HitObjects) EACH(T, Sliders) \
    EACH(T, PathSegments) EACH(T, PathPoints) EACH(T, VelocityPresets)

#define RECORDS(EACH)                      \
    EACH(StrView, STR_VIEW)                \
    EACH(OutArray, OUT_ARRAY)              \
    EACH(BreakPeriod, BREAK_PERIOD)        \
    EACH(TimingPoint, TIMING_POINT)        \
    EACH(HitObject, HIT_OBJECT)            \
    EACH(Slider, SLIDER)                   \
    EACH(PathSegment, PATH_SEGMENT)        \
    EACH(PathPoint, PATH_POINT)            \
    EACH(EngineInterface, ENGINE_INTERFACE) \
    EACH(ZembraCapacities, CAPACITIES)     \
    EACH(Beatmap, BEATMAP)

RECORDS(CHECK_COMPLETE)

int main(void) {
    RECORDS(PRINT_STRUCT)
    ARRAYS(Beatmap, PRINT_ELEMENT)
    printf("alias ComboColour %zu %s\n", sizeof(ComboColour), KIND_OF((ComboColour)0));
    printf("alias SectionMask %zu %s\n", sizeof(SectionMask), KIND_OF((SectionMask)0));
    return 0;
}
