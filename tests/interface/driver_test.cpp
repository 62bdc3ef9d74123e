// The parse driver as a host sees it, through the export of both libraries:
// what it leaves alone in a sentinel-filled record, the header lines, the
// end-of-call step, the empty input and repeated calls. The inputs hold no
// lines that a section reader would take, so everything observed here is
// the driver's own doing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"
#include "support/guarded_buffer.h"
#include "support/sample_beatmap.h"

namespace zembra_test {
namespace {

// Runs the parse entry point of each engine from both_engines() over small in-memory inputs and
// checks what it leaves in the caller's record and arrays. Most tests walk a table of cases: a
// case fills a GuardedBuffer, builds a fresh BeatmapFixture, presets the members it cares about,
// parses and compares. Members left unset keep the fixture's sentinel bytes, so a stray write
// shows up as a changed byte. The order matters: presets come after the fixture is built and
// before parse, and a record that is parsed again must have its capacities attached first.
constexpr zembra::SectionMask kAll = ZEMBRA_ALL_SECTIONS;
constexpr zembra::SectionMask kGeneral = ZEMBRA_SECTION_BIT(zembra::SectionGeneral);
constexpr zembra::SectionMask kEditor = ZEMBRA_SECTION_BIT(zembra::SectionEditor);
// Adding this bit to kAll must change nothing: the first test expects the same record with it as
// without it, even though its input contains a section with an unknown name.
constexpr zembra::SectionMask kUnknownBit = ZEMBRA_SECTION_BIT(zembra::SectionUnknown);

// Comparing bit patterns is stricter than comparing doubles: -0.0 and 0.0 count as different, and
// a NaN equals itself when its bits are unchanged. memcpy reads the representation without
// breaking the aliasing rules.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Offsets of the eight `count` members, which the driver always writes.
std::vector<size_t> count_offsets() {
    // Each array member begins with its 8-byte items pointer, so its count lies 8 bytes further
    // on. This relies on 64-bit pointers. An array added to the record needs an entry here, or the
    // first test will report its bytes as an unexpected write.
    return {offsetof(zembra::Beatmap, Breaks) + 8,       offsetof(zembra::Beatmap, ComboColours) + 8,
            offsetof(zembra::Beatmap, TimingPoints) + 8, offsetof(zembra::Beatmap, HitObjects) + 8,
            offsetof(zembra::Beatmap, Sliders) + 8,      offsetof(zembra::Beatmap, PathSegments) + 8,
            offsetof(zembra::Beatmap, PathPoints) + 8,   offsetof(zembra::Beatmap, VelocityPresets) + 8};
}

// Every byte of the record outside `written` (offset, width) still holds
// the sentinel: members, padding and the reserved block alike.
void expect_sentinel_except(const zembra::Beatmap& map, std::vector<std::pair<size_t, size_t>> written,
                            const std::string& why) {
    // One flag per byte of the record, true where a write is allowed. Ranges may overlap or come
    // in any order, but each must end within the record, since the vector is indexed without a
    // bounds check.
    std::vector<bool> may(sizeof(zembra::Beatmap), false);
    for (auto [off, n] : written) {
        for (size_t i = off; i < off + n; ++i) may[i] = true;
    }
    // Reading through unsigned char is allowed for any object and also reaches the padding between
    // members, which a comparison member by member would miss.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&map);
    for (size_t i = 0; i < sizeof(zembra::Beatmap); ++i) {
        if (!may[i] && bytes[i] != kSentinelByte) {
            ADD_FAILURE() << why << ": byte " << i << " of the record was written";
            // Stops at the first changed byte, so a wrongly written range gives one failure with
            // its starting offset instead of one for each byte.
            return;
        }
    }
}

// The length is in bytes, whatever the pointer refers to. A length of 0 gives true.
bool storage_untouched(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != kSentinelByte) return false;
    }
    return true;
}

// Elements [from, capacity + canaries) of an array still hold the sentinel.
template <typename T>
bool untouched(const GuardedArray<T>& array, size_t from = 0) {
    // storage also holds the canary elements past the capacity, so a write beyond the end of the
    // array is caught even when `from` equals the capacity. `from` must not exceed storage.size(),
    // because the unsigned subtraction would wrap to a huge length.
    return storage_untouched(array.storage.data() + from, (array.storage.size() - from) * sizeof(T));
}

// ---- the record outside what the driver writes ----

TEST(Driver, SentinelSurvivesEverywhereTheFileSetsNothing) {
    // Names the known sections with only blanks or comments in them, then an unknown section whose
    // lines look like a setting and an object. Those last lines must have no effect, whichever
    // mask is used.
    const std::string skeleton =
        "\xEF\xBB\xBF"
        "osu file format v14\r\n\r\n"
        "[General]\r\n// nothing set here\r\n\r\n"
        "[Editor]\r\n[Metadata]\r\n[Difficulty]\r\n  \t\r\n[Events]\r\n[TimingPoints]\r\n"
        "[Colours]\r\n[HitObjects]\r\n"
        "[Notes for the mapper]\r\nAudioFilename: not.mp3\r\n1,2,3\r\n";
    const struct {
        std::string input;
        zembra::SectionMask mask;
        const char* why;
    } cases[] = {
        {"", kAll, "empty input"},
        {"osu file format v14\n", kAll, "header only"},
        {skeleton, 0, "no section requested"},
        {skeleton, kAll, "every section requested, none with content"},
        {skeleton, kAll | kUnknownBit, "unknown sections requested too"},
        {skeleton, 0xFFFFFFFFu, "ignored bits set"},
        {skeleton, kGeneral, "early stop after [General]"},
        {skeleton, kEditor, "only [Editor]"},
    };
    for (const NamedEngine& engine : both_engines()) {
        for (const auto& c : cases) {
            const std::string why = std::string(engine.name) + ", " + c.why;
            GuardedBuffer input(c.input);
            BeatmapFixture f;
            f.parse(engine.api, input.view(), c.mask);

            // The defaults depend on the mask alone, not on an [Editor] header in the input: the
            // empty input with kAll gets them too, while the skeleton, which has that header, gets
            // none under kGeneral.
            const bool defaults = (c.mask & kEditor) != 0;  // capacity 16
            // The fixture zeroed the counters and set every array's items
            // pointer and capacity; the driver writes every count.
            std::vector<std::pair<size_t, size_t>> written = {{544, 16}};
            // The offset points at count, so stepping back 8 bytes and allowing 16 covers the
            // items pointer and the count together. The fixture's capacity lies in the same range.
            for (size_t off : count_offsets()) written.push_back({off - 8, 16});
            // An empty input skips both the header search and the end step, so these three members
            // must then still hold the sentinel. Every other input in the table has a version
            // header, which is why FormatVersion can be listed without looking at the case.
            if (!c.input.empty()) {
                written.push_back({offsetof(zembra::Beatmap, FormatVersion), 4});
                written.push_back({offsetof(zembra::Beatmap, CircleSize), 8});
                written.push_back({offsetof(zembra::Beatmap, ApproachRate), 8});
            }
            expect_sentinel_except(f.map, written, why);

            if (!c.input.empty()) {
                EXPECT_EQ(f.map.FormatVersion, 14) << why;
                // The sentinel reads as a large negative CircleSize and a
                // Mode other than 3: clamped to 0.
                EXPECT_EQ(bits(f.map.CircleSize), bits(0.0)) << why;
                // OverallDifficulty was not set, so it still holds the sentinel and ApproachRate
                // must show the same bits. The end-step test repeats this rule with real numbers
                // such as 7.5.
                EXPECT_EQ(bits(f.map.ApproachRate), bits(f.map.OverallDifficulty)) << why;
            }
            for (size_t off : count_offsets()) {
                // Going through the byte offset lets one loop check arrays of different element
                // types.
                uint64_t count;
                std::memcpy(&count, reinterpret_cast<const char*>(&f.map) + off, 8);
                const bool presets = off == offsetof(zembra::Beatmap, VelocityPresets) + 8;
                EXPECT_EQ(count, presets && defaults ? 3u : 0u) << why << ", count at " << off;
            }
            // The pointer bytes were exempted from the sentinel check above, so the driver's duty
            // to leave items alone is tested here by value.
            EXPECT_EQ(f.map.Breaks.items, f.breaks.storage.data()) << why;
            EXPECT_EQ(f.map.VelocityPresets.items, f.velocity_presets.storage.data()) << why;
            EXPECT_EQ(f.map.FastObjectLines + f.map.GeneralObjectLines + f.map.RejectedLines +
                          f.map.SkippedEventLines,
                      0u)
                << why;
            // No element of any array was written, but the presets' defaults.
            EXPECT_TRUE(untouched(f.breaks) && untouched(f.colours) && untouched(f.timing_points) &&
                        untouched(f.hit_objects) && untouched(f.sliders) &&
                        untouched(f.path_segments) && untouched(f.path_points))
                << why;
            // With defaults the check starts at element 3, leaving the 13 unused slots of the 16
            // and the canaries; without them it covers the whole storage.
            EXPECT_TRUE(untouched(f.velocity_presets, defaults ? 3 : 0)) << why;
        }
    }
}

// ---- header lines ----

TEST(Driver, HeaderLines) {
    // None of the inputs contains 777, so finding it afterwards means FormatVersion was not
    // written. The last case starts from 0 instead, to show that a missing header does not bring
    // in a default version. The two byte-order-mark cases with [Metadata] are a pair: at the start
    // of the input the mark is dropped, the section begins and v9 is ignored; on the second line
    // the mark hides the bracket, the search goes on and 9 is read.
    const struct {
        std::string input;
        int32_t before, after;
        const char* why;
    } cases[] = {
        {"osu file format v14\n", 777, 14, "plain header"},
        {"osu file format v14", 777, 14, "no terminator"},
        {"osu file format v7\r\n[General]\r\n", 777, 7, "CR LF, then a section"},
        {"\xEF\xBB\xBFosu file format v14\n", 777, 14, "byte-order mark before the header"},
        {"\xEFosu file format v5\n", 777, 5, "EF alone is no mark: text before the header"},
        {"\xEF\xBBosu file format v5\n", 777, 5, "nor is EF BB without BF"},
        {"\xEF\xBB\xBF[Metadata]\nosu file format v9\n", 777, 777,
         "after the mark a section header starts the first line: no header read"},
        {"\n\xEF\xBB\xBF[Metadata]\nosu file format v9\n", 777, 9,
         "a mark later on is text: that line is no section header"},
        {"x osu file format v12 and more", 777, 12, "header text mid-line"},
        {"// comment\n\n\r\nsomething else\nosu file format v6\n", 777, 6, "header on a later line"},
        {"  osu file format v5", 777, 5, "blanks before the text"},
        {"// osu file format v14\n", 777, 777, "a comment line is passed over"},
        {"osu file format v3\nosu file format v11\n", 777, 11, "the last header line wins"},
        {"osu file format v3\rosu file format v11", 777, 11, "a lone CR separates them"},
        {"osu file format v1 osu file format v2\n", 777, 1, "first occurrence in a line"},
        {"osu file format v-3\n", 777, -3, "negative version"},
        {"osu file format v+8\n", 777, 8, "plus sign"},
        {"osu file format v99999999999\n", 777, 2147483647, "clamped to 32 bits"},
        {"osu file format v-99999999999\n", 777, -2147483647 - 1, "clamped below"},
        {"osu file format v0014x", 777, 14, "leading zeros; text after the digits"},
        {"osu file format v\n", 777, 777, "no digit after the text"},
        {"osu file format vx14\n", 777, 777, "no digit right after the text"},
        {"osu file format v 14\n", 777, 777, "no blank skipped"},
        {"osu file format v\n14\n", 777, 777, "the number must be on the line"},
        {"OSU FILE FORMAT V14\n", 777, 777, "case matters"},
        {"osu file format 14\n", 777, 777, "incomplete text"},
        {"[General]\nosu file format v14\n", 777, 777, "after the first section: not a header line"},
        {"no header at all\n[General]\n", 0, 0, "missing header leaves the caller's value"},
    };
    for (const NamedEngine& engine : both_engines()) {
        for (const auto& c : cases) {
            GuardedBuffer input(c.input);
            BeatmapFixture f;
            f.map.FormatVersion = c.before;
            f.parse(engine.api, input.view(), kAll);
            EXPECT_EQ(f.map.FormatVersion, c.after) << engine.name << ", " << c.why;
        }
    }
}

// ---- the end step ----

TEST(Driver, EndStepApproachRateAndCircleSize) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::string header_only = "osu file format v14\n";
    // Mode picks the range for CircleSize: 1 to 18 for mode 3, 0 to 10 for any other value,
    // negative ones included. So 12 stays 12 in mode 3 but becomes 10 in mode 0. These inputs set
    // no CircleSize, which means the clamp acts on whatever the caller left in the record.
    const struct {
        std::string input;
        zembra::SectionMask mask;
        int32_t mode;
        double circle_size, overall, want_circle_size, want_approach;
        const char* why;
    } cases[] = {
        {header_only, kAll, 0, 4, 7.5, 4, 7.5, "no pending value: ApproachRate = OverallDifficulty"},
        {header_only, 0, 0, 4, 7.5, 4, 7.5, "also when [Difficulty] is not requested"},
        {"[Difficulty]\n", kAll, 0, 4, 7.5, 4, 7.5, "a [Difficulty] section without values"},
        {header_only, kAll, 3, 0.5, 0, 1, 0, "mode 3: below 1 becomes 1"},
        {header_only, kAll, 3, 20, 0, 18, 0, "mode 3: above 18 becomes 18"},
        {header_only, kAll, 3, 12, 0, 12, 0, "mode 3: 12 is inside its range"},
        {header_only, kAll, 0, 12, 0, 10, 0, "mode 0: above 10 becomes 10"},
        {header_only, kAll, 0, -1, 0, 0, 0, "mode 0: below 0 becomes 0"},
        {header_only, kAll, 1, 0.5, 0, 0.5, 0, "mode 1 uses the 0..10 range"},
        {header_only, kAll, 2, 11, 0, 10, 0, "mode 2 too"},
        {header_only, kAll, -7, 11, 0, 10, 0, "any mode but 3"},
        {header_only, kAll, 0, -0.0, 0, -0.0, 0, "minus zero is not below 0"},
        {header_only, kAll, 0, kInf, 0, 10, 0, "infinity is above"},
        {header_only, kAll, 3, -kInf, 0, 1, 0, "minus infinity is below"},
        {header_only, kAll, 0, kNaN, kNaN, kNaN, kNaN, "NaN stays NaN"},
    };
    for (const NamedEngine& engine : both_engines()) {
        for (const auto& c : cases) {
            const std::string why = std::string(engine.name) + ", " + c.why;
            GuardedBuffer input(c.input);
            BeatmapFixture f;
            // ApproachRate is deliberately not preset: it starts as the sentinel, so the expected
            // value can only come from the driver's end step.
            f.map.Mode = c.mode;
            f.map.CircleSize = c.circle_size;
            f.map.OverallDifficulty = c.overall;
            f.parse(engine.api, input.view(), c.mask);
            // NaN has many bit patterns, so only its being NaN is required. All other results are
            // compared by bits, which is what lets the minus zero case tell -0.0 from 0.0.
            if (std::isnan(c.want_circle_size)) {
                EXPECT_TRUE(std::isnan(f.map.CircleSize)) << why;
            } else {
                EXPECT_EQ(bits(f.map.CircleSize), bits(c.want_circle_size)) << why << ": " << f.map.CircleSize;
            }
            if (std::isnan(c.want_approach)) {
                EXPECT_TRUE(std::isnan(f.map.ApproachRate)) << why;
            } else {
                EXPECT_EQ(bits(f.map.ApproachRate), bits(c.want_approach)) << why;
            }
            EXPECT_EQ(f.map.Mode, c.mode) << why << ": the clamp reads Mode, never writes it";
            // The bits comparison also holds for the NaN case, where comparing the doubles
            // themselves would fail even if the member was left alone.
            EXPECT_EQ(bits(f.map.OverallDifficulty), bits(c.overall)) << why;
        }
    }
}

// The defaults are all or nothing: with room for two, none is written and the count is 0, not 2.
// An [Editor] section that sets something else does not suppress them.
TEST(Driver, VelocityPresetDefaults) {
    const std::string editor_without_presets =
        "osu file format v14\n[Editor]\n// no presets line\nDistanceSpacing: 1\n";
    const struct {
        std::string input;
        zembra::SectionMask mask;
        uint64_t capacity, want_count;
        const char* why;
    } cases[] = {
        {editor_without_presets, kEditor, 3, 3, "exactly room for the three defaults"},
        {editor_without_presets, kAll, 16, 3, "more room: still three"},
        {editor_without_presets, kEditor, 2, 0, "no room: none written, count 0"},
        {editor_without_presets, kEditor, 0, 0, "no array at all"},
        {editor_without_presets, kAll & ~kEditor, 16, 0, "[Editor] not requested"},
        {editor_without_presets, 0xFFFFFFFFu, 16, 3, "every bit set includes [Editor]"},
        {"osu file format v14\n", kEditor, 16, 3, "[Editor] requested but absent"},
        {"", kEditor, 3, 3, "empty input, room for three"},
        {"", kEditor, 2, 0, "empty input, no room"},
        {"", kGeneral, 16, 0, "empty input, [Editor] not requested"},
    };
    for (const NamedEngine& engine : both_engines()) {
        for (const auto& c : cases) {
            const std::string why = std::string(engine.name) + ", " + c.why;
            GuardedBuffer input(c.input);
            Capacities caps;
            // The capacity has to be set before the fixture is built, because the constructor
            // takes it.
            caps.velocity_presets = c.capacity;
            BeatmapFixture f(caps);
            f.parse(engine.api, input.view(), c.mask);
            // A wrong count ends the whole test here, as the element checks below only make sense
            // once the count is right.
            ASSERT_EQ(f.map.VelocityPresets.count, c.want_count) << why;
            const double* items = f.velocity_presets.storage.data();
            if (c.want_count == 3) {
                // 0.75, 1.0 and 1.5 are exact in binary, so comparing bits leaves no rounding to
                // allow for. Their order is part of the expected result.
                EXPECT_EQ(bits(items[0]), bits(0.75)) << why;
                EXPECT_EQ(bits(items[1]), bits(1.0)) << why;
                EXPECT_EQ(bits(items[2]), bits(1.5)) << why;
            }
            // When no defaults are expected this starts at element 0, so a partial write into an
            // array with room for two is caught as well. With a capacity of 3 only the canaries
            // remain to be checked.
            EXPECT_TRUE(untouched(f.velocity_presets, c.want_count))
                << why << ": nothing written past the defaults";
        }
    }
}

// ---- the empty input ----

TEST(Driver, EmptyInputReadsNothingAndWritesOnlyTheCounts) {
    for (const NamedEngine& engine : both_engines()) {
        // Once with no data pointer at all, once with one at an unreadable
        // page: a size of 0 means the data is never read.
        GuardedBuffer at_guard("");
        // The cast gives both list elements the same type; a bare nullptr next to a const char*
        // would not let the compiler deduce one for the loop.
        for (const char* data : {static_cast<const char*>(nullptr), at_guard.data()}) {
            BeatmapFixture f;
            f.map.Mode = 0;
            // 25 lies outside both clamp ranges, and the ApproachRate of 9 differs from the
            // OverallDifficulty of 4, so either half of the end step would visibly change the
            // record if it ran.
            f.map.CircleSize = 25;
            f.map.OverallDifficulty = 4;
            f.map.ApproachRate = 9;
            const zembra::StrView view{data, 0};
            const zembra::SectionMask mask = kAll;
            // The view is built by hand and passed to the export directly, so that a null data
            // pointer reaches the driver unchanged.
            engine.api->parse(&view, &f.map, &mask);
            EXPECT_EQ(f.map.CircleSize, 25) << engine.name << ": no clamp for an empty input";
            EXPECT_EQ(f.map.ApproachRate, 9) << engine.name << ": no ApproachRate default either";
            EXPECT_EQ(f.map.Breaks.count + f.map.ComboColours.count + f.map.TimingPoints.count +
                          f.map.HitObjects.count + f.map.Sliders.count + f.map.PathSegments.count +
                          f.map.PathPoints.count,
                      0u)
                << engine.name;
            // The preset defaults do not belong to the skipped end step: they are written for an
            // empty input too, as long as [Editor] is requested and there is room.
            EXPECT_EQ(f.map.VelocityPresets.count, 3u) << engine.name;
        }
    }
}

// ---- repeated calls ----

TEST(Driver, RepeatedCallsOnOneRecordOnlyAddToTheCounters) {
    const std::string input_text =
        "osu file format v14\n[General]\n[Editor]\n[Difficulty]\n[HitObjects]\n";
    for (const NamedEngine& engine : both_engines()) {
        GuardedBuffer input(input_text);
        BeatmapFixture f;
        // Different non-zero starting values make a reset visible, which counters starting at 0
        // would hide.
        f.map.FastObjectLines = 1;
        f.map.GeneralObjectLines = 2;
        f.map.RejectedLines = 3;
        f.map.SkippedEventLines = 4;
        const uint32_t before[4] = {1, 2, 3, 4};
        f.parse(engine.api, input.view(), kAll);
        // A copy is needed because the second call writes into the same record.
        const zembra::Beatmap once = f.map;
        // The first call replaced the capacities with its counts. Without this step the second
        // call would take those as capacities, for instance 0 for Breaks, and would not start from
        // the same conditions.
        f.attach();  // capacities set again, counters left as they are
        f.parse(engine.api, input.view(), kAll);
        const uint32_t after1[4] = {once.FastObjectLines, once.GeneralObjectLines, once.RejectedLines,
                                    once.SkippedEventLines};
        const uint32_t after2[4] = {f.map.FastObjectLines, f.map.GeneralObjectLines,
                                    f.map.RejectedLines, f.map.SkippedEventLines};
        for (int i = 0; i < 4; ++i) {
            // Two equal calls must add twice what one adds. A driver that reset a counter from 1
            // to 0 would fail: both differences would be -1, which wraps to 4294967295, while
            // twice that wraps to 4294967294.
            EXPECT_EQ(after2[i] - before[i], 2 * (after1[i] - before[i]))
                << engine.name << ": counter " << i << " is added to, never reset";
        }
        // Everything before the counters is the same after either call.
        EXPECT_EQ(std::memcmp(&once, &f.map, offsetof(zembra::Beatmap, FastObjectLines)), 0) << engine.name;
    }
}

// ---- concurrent calls ----

TEST(Driver, ConcurrentCallsOverOneSharedInputGiveTheSingleCallResult) {
    // One buffer serves all threads and both engines, so the calls really do read the same memory
    // at the same time.
    GuardedBuffer input(kSampleBeatmap);
    for (const NamedEngine& engine : both_engines()) {
        BeatmapFixture reference;
        reference.parse(engine.api, input.view(), ZEMBRA_ALL_SECTIONS);
        const zembra::Beatmap& want = reference.map;
        // Each thread increments only its own element, so no lock is needed. Distinct elements of
        // a vector<int> may be written concurrently; those of a vector<bool> may not.
        std::vector<int> failures(4, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < failures.size(); ++t) {
            // The index is captured by value because the loop changes it while the threads run.
            // Everything else is captured by reference and stays alive until the joins below.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    // Every round has its own record and arrays, leaving the input and the engine
                    // as all that the 4 threads share. With 200 rounds each, that makes 800 calls
                    // per engine.
                    BeatmapFixture f;
                    f.parse(engine.api, input.view(), ZEMBRA_ALL_SECTIONS);
                    // Members and counts equal; the arrays live elsewhere.
                    zembra::Beatmap got = f.map;
                    // The pointers are bound to differ between fixtures, so they are overwritten
                    // with the reference's before the whole record is compared byte by byte.
                    got.Breaks.items = want.Breaks.items;
                    got.ComboColours.items = want.ComboColours.items;
                    got.TimingPoints.items = want.TimingPoints.items;
                    got.HitObjects.items = want.HitObjects.items;
                    got.Sliders.items = want.Sliders.items;
                    got.PathSegments.items = want.PathSegments.items;
                    got.PathPoints.items = want.PathPoints.items;
                    got.VelocityPresets.items = want.VelocityPresets.items;
                    if (std::memcmp(&got, &want, sizeof got) != 0) ++failures[t];
                }
            });
        }
        // Joining comes before the counts are read, which makes the threads' writes visible here,
        // and before the vector is destroyed, since destroying a thread that is still joinable
        // ends the program.
        for (std::thread& th : threads) th.join();
        for (int n : failures) EXPECT_EQ(n, 0) << engine.name;
    }
}

}  // namespace
}  // namespace zembra_test
