// The key-value, [Events] and [Colours] sections through the export: a
// small hand-written file on a sentinel-filled record, checked member by
// member, and the AVX2 library held against the baseline one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/library_pair.h"
#include "support/sample_beatmap.h"

namespace zembra_test {
namespace {

// Bits 1 to 8, the eight known sections; bit 9, for unknown sections, is left out. kFile has no
// [TimingPoints] or [HitObjects], so the walk is still waiting for them at the end and never stops
// early.
constexpr zembra::SectionMask kKnownSections = 0x1FEu;

// The last line has no terminator, so the input ends inside a value. Lines that are refused,
// clamped or passed over sit among the good ones, and the counters checked below depend on how
// many there are of each.
const std::string kFile =
    "\xEF\xBB\xBF"
    "osu file format v14\r\n"
    "\r\n"
    "[General]\r\n"
    "AudioFilename: audio.mp3\r\n"
    "AudioLeadIn: 0\r\n"
    "PreviewTime: 1000\r\n"
    "Countdown: Normal, HalfSpeed\r\n"
    "SampleSet: Soft\r\n"
    "StackLeniency: 0.7\r\n"
    "Mode: 3\r\n"
    "Mode: 9\r\n"
    "LetterboxInBreaks: 1\r\n"
    "WidescreenStoryboard: 2\r\n"
    "UseSkinSprites: 1\r\n"
    "a line without a colon\r\n"
    "audiofilename: ignored.mp3\r\n"
    "\r\n"
    "[Editor]\r\n"
    "Bookmarks: 100,200,300\r\n"
    "DistanceSpacing: -1.5\r\n"
    "BeatDivisor: 100\r\n"
    "GridSize: 32\r\n"
    "TimelineZoom: 2\r\n"
    "VelocityPresets: 0.5, x, 1.5\r\n"
    "\r\n"
    "[Metadata]\r\n"
    "Title:Song\r\n"
    "TitleUnicode:\xC2\xA0Song\xE3\x80\x80\r\n"
    "Artist: Someone\r\n"
    "Creator: Mapper\r\n"
    "Version: Hard\r\n"
    "Tags: a b c\r\n"
    "BeatmapID: -5\r\n"
    "BeatmapSetID: 2147483648\r\n"
    "\r\n"
    "[Difficulty]\r\n"
    "HPDrainRate: 5.3\r\n"
    "CircleSize: 0.5\r\n"
    "OverallDifficulty: 8\r\n"
    "SliderMultiplier: 1.4\r\n"
    "SliderTickRate: 10\r\n"
    "\r\n"
    "[Events]\r\n"
    "// background and video\r\n"
    "0,0,\"bg.jpg\",0,0\r\n"
    "Video,0,\"clip.avi\"\r\n"
    "2,1000,5000\r\n"
    "Break,6000,5500\r\n"
    "2,7000\r\n"
    "Image,Front,Centre,\"x.png\",0,0\r\n"
    " M,0,0,1000,1,0\r\n"
    "3,100,255,255,255\r\n"
    "\r\n"
    "[Colours]\r\n"
    "Combo1 : 255,128,0\r\n"
    "Combo2: 0,0,255 // blue\r\n"
    "Other: 255,255,255\r\n"
    "Combo3: 256,0,0\r\n"
    "Combo4: 1,2,3";

// Parses once, in the constructor. The record's text members point into the input, so the
// GuardedBuffer must outlive this object: pass a named buffer, not a temporary.
struct ParsedFile {
    explicit ParsedFile(const zembra::EngineInterface* engine, const GuardedBuffer& input, const Capacities& caps = {},
                        zembra::SectionMask mask = kKnownSections)
        : fixture(caps) {
        fixture.parse(engine, input.view(), mask);
    }
    BeatmapFixture fixture;
};

// A text member must be a view into the input bytes, so its position is checked before the bytes
// are copied for comparison.
std::string text(zembra::StrView v, const GuardedBuffer& input) {
    EXPECT_TRUE(v.data >= input.data() && v.data + v.size <= input.end());
    return std::string(v.data, v.size);
}

// Both libraries agree on the input (library_pair.h).
void expect_same_result(const GuardedBuffer& input, const Capacities& caps = {},
                        zembra::SectionMask mask = kKnownSections) {
    // A new pair for each call, so nothing from an earlier parse can hide a difference.
    LibraryPair pair;
    const CheckResult r = pair.parse(input, mask, caps);
    EXPECT_TRUE(r.ok()) << r.message;
}

// The literal values are checked on the AVX2 library alone; the call at the end ties the baseline
// library to them.
TEST(SectionsInterface, HandWrittenFileFillsEveryMemberItSets) {
    const GuardedBuffer input(kFile);
    ParsedFile run(avx2_engine(), input);
    const zembra::Beatmap& m = run.fixture.map;

    EXPECT_EQ(m.FormatVersion, 14);
    // [General]
    EXPECT_EQ(text(m.AudioFilename, input), "audio.mp3");
    EXPECT_EQ(m.AudioLeadIn, 0);
    EXPECT_EQ(m.PreviewTime, 1000);
    // A comma-separated list of names is combined into one number: Normal is 1 and HalfSpeed is 2,
    // which gives 3.
    EXPECT_EQ(m.Countdown, 3);
    EXPECT_EQ(m.SampleSet, 2);
    // The value is read in single precision and then widened, so the exact comparison needs 0.7f;
    // the double 0.7 is a different number.
    EXPECT_EQ(m.StackLeniency, static_cast<double>(0.7f));
    // The later "Mode: 9" is refused and leaves the 3 in place. A repeated key with a valid value
    // is not covered here.
    EXPECT_EQ(m.Mode, 3);
    EXPECT_EQ(m.LetterboxInBreaks, 1);
    // The value 2 is stored as 0 and, unlike Mode 9, is not counted as a rejected line.
    EXPECT_EQ(m.WidescreenStoryboard, 0);
    EXPECT_EQ(m.UseSkinSprites, 1);
    // [Editor]
    EXPECT_EQ(text(m.Bookmarks, input), "100,200,300");
    // Out-of-range numbers here are clamped, not refused: -1.5 is raised to 0, and BeatDivisor 100
    // below is lowered to 64.
    EXPECT_EQ(m.DistanceSpacing, 0.0);
    EXPECT_EQ(m.BeatDivisor, 64);
    EXPECT_EQ(m.GridSize, 32);
    EXPECT_EQ(m.TimelineZoom, 2.0);
    // The item "x" is dropped while its neighbours are kept, and the line does not count as
    // rejected.
    ASSERT_EQ(m.VelocityPresets.count, 2u);
    EXPECT_EQ(m.VelocityPresets.items[0], 0.5);
    EXPECT_EQ(m.VelocityPresets.items[1], 1.5);
    // [Metadata]
    EXPECT_EQ(text(m.Title, input), "Song");
    // The no-break space in front and the ideographic space behind are trimmed, though both are
    // multi-byte characters.
    EXPECT_EQ(text(m.TitleUnicode, input), "Song");
    EXPECT_EQ(text(m.Artist, input), "Someone");
    EXPECT_EQ(text(m.Creator, input), "Mapper");
    EXPECT_EQ(text(m.Version, input), "Hard");
    EXPECT_EQ(text(m.Tags, input), "a b c");
    EXPECT_EQ(m.BeatmapID, -5);
    // [Difficulty], with the end step: no ApproachRate line gives OD, and
    // CircleSize 0.5 is clamped to 1 because Mode is 3.
    EXPECT_EQ(m.HPDrainRate, static_cast<double>(5.3f));
    EXPECT_EQ(m.CircleSize, 1.0);
    EXPECT_EQ(m.OverallDifficulty, 8.0);
    EXPECT_EQ(m.ApproachRate, 8.0);
    // Kept in double precision, unlike HPDrainRate above, which goes through float.
    EXPECT_EQ(m.SliderMultiplier, 1.4);
    // The file says 10; the value is clamped to 8.
    EXPECT_EQ(m.SliderTickRate, 8.0);
    // [Events]
    EXPECT_EQ(text(m.BackgroundFilename, input), "bg.jpg");
    EXPECT_EQ(text(m.VideoFilename, input), "clip.avi");
    ASSERT_EQ(m.Breaks.count, 2u);
    EXPECT_EQ(m.Breaks.items[0].StartTime, 1000.0);
    EXPECT_EQ(m.Breaks.items[0].EndTime, 5000.0);
    EXPECT_EQ(m.Breaks.items[1].StartTime, 6000.0);
    // The file gives 5500, before the start. The end is raised to the start and the break is kept
    // with no length.
    EXPECT_EQ(m.Breaks.items[1].EndTime, 6000.0);
    // [Colours]
    ASSERT_EQ(m.ComboColours.count, 3u);
    // Red is the high byte: 255 * 65536 + 128 * 256 + 0 = 16744448.
    EXPECT_EQ(m.ComboColours.items[0], 16744448u);
    EXPECT_EQ(m.ComboColours.items[1], 255u);
    // This is Combo4: 65536 + 2 * 256 + 3 = 66051. Colours are stored in line order, not by the
    // number in the key, so the refused Combo3 leaves no gap.
    EXPECT_EQ(m.ComboColours.items[2], 66051u);
    // The fixture passes each capacity in through count, so a 0 here means the engine wrote the
    // count even though the file has no such section.
    EXPECT_EQ(m.TimingPoints.count, 0u);
    EXPECT_EQ(m.HitObjects.count, 0u);

    // Mode 9, "2,7000", Combo3's 256 and BeatmapSetID 2147483648.
    EXPECT_EQ(m.RejectedLines, 4u);
    // "Image,...", the indented line and type 3.
    EXPECT_EQ(m.SkippedEventLines, 3u);
    EXPECT_EQ(m.FastObjectLines, 0u);
    EXPECT_EQ(m.GeneralObjectLines, 0u);

    // Members the file leaves alone keep the sentinel, padding and reserved
    // bytes included.
    struct Untouched {
        size_t offset;
        size_t size;
        const char* name;
    };
    // A line added to kFile that sets one of these members must also remove its entry here.
    // BeatmapSetID is listed because 2147483648 is one above the 32-bit maximum, and a refused
    // value must not touch the member.
    const Untouched untouched[] = {
        {offsetof(zembra::Beatmap, Padding0), 4, "Padding0"},
        {offsetof(zembra::Beatmap, SampleVolume), 4, "SampleVolume"},
        {offsetof(zembra::Beatmap, Padding1), 4, "Padding1"},
        {offsetof(zembra::Beatmap, EpilepsyWarning), 1, "EpilepsyWarning"},
        {offsetof(zembra::Beatmap, SpecialStyle), 1, "SpecialStyle"},
        {offsetof(zembra::Beatmap, SamplesMatchPlaybackRate), 1, "SamplesMatchPlaybackRate"},
        {offsetof(zembra::Beatmap, Padding2), 2, "Padding2"},
        {offsetof(zembra::Beatmap, CountdownOffset), 4, "CountdownOffset"},
        {offsetof(zembra::Beatmap, OverlayPosition), 16, "OverlayPosition"},
        {offsetof(zembra::Beatmap, SkinPreference), 16, "SkinPreference"},
        {offsetof(zembra::Beatmap, ArtistUnicode), 16, "ArtistUnicode"},
        {offsetof(zembra::Beatmap, Source), 16, "Source"},
        {offsetof(zembra::Beatmap, BeatmapSetID), 8, "BeatmapSetID (refused)"},
        {offsetof(zembra::Beatmap, Reserved), 48, "Reserved"},
    };
    for (const Untouched& u : untouched) EXPECT_TRUE(sentinel_kept(m, u.offset, u.size)) << u.name;
    EXPECT_TRUE(run.fixture.canaries_intact());

    expect_same_result(input);
}

TEST(SectionsInterface, OldVersionAndSmallCapacities) {
    const GuardedBuffer input(
        "osu file format v4\n"
        "[General]\n"
        "PreviewTime: 1000\n"
        "[Events]\n"
        "2,100,200\n"
        "2,300,400\n"
        "[Editor]\n"
        "VelocityPresets: 1,2,3\n"
        "[Colours]\n"
        "Combo1: 1,2,3\n"
        "Combo2: 4,5,6\n");
    // Each capacity is one less than the file needs: two breaks, two colours and three presets.
    Capacities caps;
    caps.breaks = 1;
    caps.colours = 1;
    caps.velocity_presets = 2;
    ParsedFile run(avx2_engine(), input, caps);
    const zembra::Beatmap& m = run.fixture.map;

    EXPECT_EQ(m.PreviewTime, 1024) << "versions before 5 are shifted by 24";
    ASSERT_EQ(m.Breaks.count, 1u);
    // The shift applies to both ends of a break: 100 + 24 = 124 and 200 + 24 = 224.
    EXPECT_EQ(m.Breaks.items[0].StartTime, 124.0);
    EXPECT_EQ(m.Breaks.items[0].EndTime, 224.0);
    ASSERT_EQ(m.ComboColours.count, 1u);
    EXPECT_EQ(m.ComboColours.items[0], 66051u);
    // Three values do not fit in two places, and the line fails as a whole: the first two are not
    // kept.
    EXPECT_EQ(m.VelocityPresets.count, 0u) << "a preset line that failed suppresses the default";
    // The second break, the second colour and the preset line did not fit.
    EXPECT_EQ(m.RejectedLines, 3u);
    EXPECT_TRUE(run.fixture.canaries_intact());

    expect_same_result(input, caps);
}

// 32-bit FNV-1a, the hash of the engine's key tables.
constexpr uint32_t fnv1a(std::string_view s) {
    // The arithmetic wraps at 32 bits. The cast matters for bytes from 0x80 up, which a signed
    // char would extend with ones. If the engine's hash changes, this copy must follow, or the
    // keys below no longer collide there while the assertions still hold.
    uint32_t h = 0x811c9dc5u;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Keys found by a search for texts that share a known key's hash, one of
// its length and one longer: the lookup must compare the bytes.
TEST(SectionsInterface, KeysSharingAKnownKeysHashAreNotThatKey) {
    // The key of equal length gets past a check of hash and length, so only comparing the bytes
    // tells it apart.
    static_assert(fnv1a("hfEfDLA") == fnv1a("Creator"));
    static_assert(fnv1a("FuVoFDXBEkV") == fnv1a("Creator"));
    const GuardedBuffer input(
        "[Metadata]\n"
        "hfEfDLA:same length\n"
        "FuVoFDXBEkV:longer\n"
        "Title:t\n");
    ParsedFile run(avx2_engine(), input);
    const zembra::Beatmap& m = run.fixture.map;
    EXPECT_TRUE(sentinel_kept(m, offsetof(zembra::Beatmap, Creator), 16));
    // Shows that reading goes on after the two unknown keys.
    EXPECT_EQ(text(m.Title, input), "t");
    EXPECT_EQ(m.RejectedLines, 0u) << "unknown keys are passed over";

    expect_same_result(input);
}

TEST(SectionsInterface, UnrequestedSectionsSetNothing) {
    const GuardedBuffer input(kFile);
    // [Colours] is the last section of kFile, so the walk has to skip all the others to reach it.
    ParsedFile run(avx2_engine(), input, {}, ZEMBRA_SECTION_BIT(zembra::SectionColours));
    const zembra::Beatmap& m = run.fixture.map;
    EXPECT_TRUE(sentinel_kept(m, offsetof(zembra::Beatmap, AudioFilename), 16));
    EXPECT_TRUE(sentinel_kept(m, offsetof(zembra::Beatmap, Title), 16));
    EXPECT_TRUE(sentinel_kept(m, offsetof(zembra::Beatmap, BackgroundFilename), 16));
    EXPECT_EQ(m.Breaks.count, 0u);
    EXPECT_EQ(m.ComboColours.count, 3u);
    // The bad lines in the skipped sections are not counted.
    EXPECT_EQ(m.RejectedLines, 1u) << "Combo3 only";
    EXPECT_EQ(m.SkippedEventLines, 0u);
}

// Lines built from fragments that sit on the edges of these readers, padded
// now and then past a 32-byte block, so that the vector searches and the
// number fast paths of one library meet the plain definitions of the other.
std::string generated_file(uint64_t seed) {
    // Xorshift never leaves a state of 0, and the + 1 keeps seed 0 from starting there. Each call
    // of next advances the state, so adding or removing one changes everything generated after it.
    uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
    const auto next = [&state](size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<size_t>(state % n);
    };
    // The last two are unknown sections: one for its trailing space, one for its name.
    const char* const headers[] = {"[General]", "[Editor]", "[Metadata]", "[Difficulty]",
                                   "[Events]", "[Colours]", "[General] ", "[Other]"};
    const char* const keys[] = {
        "AudioFilename", "PreviewTime", "Countdown", "SampleSet", "StackLeniency", "Mode",
        "LetterboxInBreaks", "UseSkinSprites", "Title", "BeatmapID", "Bookmarks",
        "DistanceSpacing", "BeatDivisor", "VelocityPresets", "HPDrainRate", "CircleSize",
        "ApproachRate", "SliderMultiplier", "SliderTickRate", "Combo1", "Combo 9", "Combo+3",
        "Other", "mode", "SamplesMatchPlaybackRateX", "0", "Video", "2", "Break", " 2", "_2",
        "3", "\t0",
    };
    const char* const values[] = {
        "", "1", "-1", "0.7", "5.3", "2147483647", "2147483648", "-0", "1e3", "3e9", "nan",
        "inf", "Soft", "Normal, HalfSpeed", "Normal,", "255,128,0", "1,2,3,4", "1,2,3,4,5",
        "256,0,0", "0.5, x,,2e0", "1000,5000", "5000,1000", "\"bg.jpg\"", " \t ",
        "\xC2\xA0text\xE3\x80\x80", "123456789.123456789", "0,\"a b.png\",1", "a:b",
    };
    // Fragments joined at random seldom make a valid line; these make sure that elements are
    // stored and small arrays fill up.
    const char* const whole_lines[] = {
        "2,1000,5000", "Break, 1000 , 5000 ", "2,5000,1000", "2,1000", "0,0,\"bg.jpg\",0,0",
        "Video,0,clip.avi", "Combo1: 255,128,0", "Combo3 : 1, 2, 3,", "VelocityPresets: 1,2,3",
        "ApproachRate: 9.5", "2,                                  1000,5000",
    };
    const char* const separators[] = {":", " : ", ",", ", ", "", "\xC2\xA0:"};
    const char* const ends[] = {"\n", "\r\n", "\r", " // note\n", "\n\n"};
    // Versions 14 and 3 lie on either side of 5, so times are read both with and without the
    // shift.
    std::string file = ZEMBRA_TEST_FORMAT_HEADER + std::string(next(2) ? "14\n" : "3\n");
    for (size_t line = 0; line < 60; ++line) {
        // About one line in eight is a header, 7 in 32 are whole lines and 21 in 32 are put
        // together from fragments, whatever section they land in.
        if (next(8) == 0) {
            file += headers[next(std::size(headers))];
        } else if (next(4) == 0) {
            file += whole_lines[next(std::size(whole_lines))];
        } else {
            file += keys[next(std::size(keys))];
            // Adds 20 to 39 spaces: after "Mode" the separator then starts 24 to 43 bytes into the
            // line, on either side of byte 32.
            if (next(6) == 0) file.append(20 + next(20), ' ');
            file += separators[next(std::size(separators))];
            file += values[next(std::size(values))];
            if (next(6) == 0) file.append(20 + next(20), next(2) ? ' ' : '\t');
        }
        file += ends[next(std::size(ends))];
    }
    file += "Combo2:1,2,3";  // no terminator at the very end
    return file;
}

TEST(SectionsInterface, GeneratedFilesGiveTheSameResultInBothLibraries) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const GuardedBuffer input(generated_file(seed));
        // Every third seed gets arrays of two elements, so that lines refused for lack of room are
        // compared as well.
        const Capacities caps = seed % 3 == 0 ? Capacities::all(2) : Capacities{};
        SCOPED_TRACE(seed);
        expect_same_result(input, caps, ZEMBRA_ALL_SECTIONS);
        // Stops at the first seed that differs; the trace names it, and generated_file builds its
        // input again.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace zembra_test
