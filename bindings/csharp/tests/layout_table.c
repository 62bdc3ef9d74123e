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
        ZembraBreakPeriod*: "pointer",  \
        ZembraParseFn: "pointer", \
        ZembraStrView: "StrView",       \
        default: "struct")

/* Records print under their short names (Beatmap, StrView): the names the
 * bindings and the C++ namespace use. The helper's own ZembraCapacities
 * keeps its name. */
static const char* record_name(const char* c_name) {
    static const char prefix[] = "Zembra";
    for (size_t i = 0; i + 1 < sizeof prefix; i++) {
        if (c_name[i] != prefix[i]) return c_name;
    }
    return c_name[sizeof prefix - 1] == 'C' && c_name[sizeof prefix] == 'a' ? c_name : c_name + sizeof prefix - 1;
}

/* The record (by its short name) or kind of an array's elements. */
#define ELEMENT_OF(expr)                   \
    _Generic((expr),                       \
        ZembraBreakPeriod: "BreakPeriod",  \
        ZembraTimingPoint: "TimingPoint",  \
        ZembraHitObject: "HitObject",      \
        ZembraSlider: "Slider",            \
        ZembraPathSegment: "PathSegment",  \
        ZembraPathPoint: "PathPoint",      \
        uint32_t: "uint32",                \
        double: "float64")

#define MEMBER(T, m) (((T*)0)->m)
#define IS_POINTER(expr) \
    _Generic((expr), const char*: 1, ZembraBreakPeriod*: 1, ZembraParseFn: 1, default: 0)
#define SLOT_SIZE(T, m) (IS_POINTER(MEMBER(T, m)) ? 8 : sizeof MEMBER(T, m))
#define PRINT_FIELD(T, m) \
    printf("field %s %s %zu %zu %s\n", record_name(#T), #m, offsetof(T, m), sizeof MEMBER(T, m), KIND_OF(MEMBER(T, m)));
#define ADD_SIZE(T, m) +SLOT_SIZE(T, m)
#define PRINT_ELEMENT(T, m)                                                                    \
    printf("element %s %s %zu %s\n", record_name(#T), #m, sizeof *MEMBER(T, m).items, \
           ELEMENT_OF(*MEMBER(T, m).items));
#define PRINT_STRUCT(T, MEMBERS)                           \
    printf("struct %s %zu\n", record_name(#T), sizeof(T)); \
    MEMBERS(T, PRINT_FIELD)
#define CHECK_COMPLETE(T, MEMBERS) \
    _Static_assert(0 MEMBERS(T, ADD_SIZE) == sizeof(T), "a member of " #T " is missing from its list");

/* The C header's array record has no name (a macro makes one per element
 * type, all laid out alike): the Breaks member's type stands for them. */
typedef __typeof__(((ZembraBeatmap*)0)->Breaks) ZembraOutArray;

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

#define RECORDS(EACH)                             \
    EACH(ZembraStrView, STR_VIEW)                 \
    EACH(ZembraOutArray, OUT_ARRAY)               \
    EACH(ZembraBreakPeriod, BREAK_PERIOD)         \
    EACH(ZembraTimingPoint, TIMING_POINT)         \
    EACH(ZembraHitObject, HIT_OBJECT)             \
    EACH(ZembraSlider, SLIDER)                    \
    EACH(ZembraPathSegment, PATH_SEGMENT)         \
    EACH(ZembraPathPoint, PATH_POINT)             \
    EACH(ZembraEngineInterface, ENGINE_INTERFACE) \
    EACH(ZembraCapacities, CAPACITIES)            \
    EACH(ZembraBeatmap, BEATMAP)

RECORDS(CHECK_COMPLETE)

int main(void) {
    RECORDS(PRINT_STRUCT)
    ARRAYS(ZembraBeatmap, PRINT_ELEMENT)
    printf("alias ComboColour %zu %s\n", sizeof(ZembraComboColour), KIND_OF((ZembraComboColour)0));
    printf("alias SectionMask %zu %s\n", sizeof(ZembraSectionMask), KIND_OF((ZembraSectionMask)0));
    return 0;
}
