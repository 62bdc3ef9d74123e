// The helper's sizing never under-sizes: a parse with its capacities writes
// exactly what a parse with room for everything writes, on generated maps,
// mutants of them, and inputs built to hit the bounds (repeated, unknown
// and malformed section headers, segment letters, degrees, long preset
// lists). And on the generated corpus the capacities stay close to what
// the parse writes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "beatmap_generator.h"
#include "support/guarded_buffer.h"
#include "support/record_checks.h"
#include "zembra_host.hpp"

namespace {

using zembra_test::CallSetup;
using zembra_test::kArrayCount;
using zembra_test::kArrays;

// The library is loaded on the first call and kept in a function-local static, so every parse in
// this program goes through the same interface and the pointer stays usable until the program
// exits.
const zembra::EngineInterface* engine() {
    static const zembra::Engine loaded = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    return loaded.interface_record();
}

ZembraCapacities all_of(uint64_t n) { return {n, n, n, n, n, n, n, n}; }

// A parse result together with the call as it stood beforehand. The setup has to travel with the
// record because the parse replaces each array's capacity in its count field with the number of
// elements written.
struct Parsed {
    zembra::Record record;
    CallSetup setup;
};

// Must run on a record that has not been parsed yet, while the count fields still hold capacities.
// The result keeps the address of the input rather than a copy, so the text has to outlive it.
CallSetup setup_of(const zembra::Record& r, std::string_view input) {
    CallSetup s{input.data(), input.size(), {}};
    const zembra::Beatmap& m = r.map();
    const void* items[kArrayCount] = {m.Breaks.items,   m.ComboColours.items, m.TimingPoints.items,
                                      m.HitObjects.items, m.Sliders.items,     m.PathSegments.items,
                                      m.PathPoints.items, m.VelocityPresets.items};
    const uint64_t caps[kArrayCount] = {m.Breaks.count,   m.ComboColours.count, m.TimingPoints.count,
                                        m.HitObjects.count, m.Sliders.count,     m.PathSegments.count,
                                        m.PathPoints.count, m.VelocityPresets.count};
    // Pairs address and capacity by index, so both lists above must name the arrays in the same
    // order.
    for (size_t i = 0; i < kArrayCount; ++i) s.arrays[i] = {items[i], caps[i]};
    return s;
}

Parsed parse_with(const ZembraCapacities& caps, std::string_view input, zembra::SectionMask mask) {
    Parsed p{zembra::Record(caps), {}};
    // Taken between construction and parse: one line later the counts would be element counts and
    // the capacities would be lost.
    p.setup = setup_of(p.record, input);
    p.record.parse(engine(), input, mask);
    return p;
}

// Room for everything: no array can get more elements than the input has
// bytes (each element needs at least one byte of its own), plus the three
// default presets.
void expect_sized_well(std::string_view input, zembra::SectionMask mask, const std::string& what) {
    // The extra three also cover empty input, where each array still gets room for 3 elements.
    const Parsed unlimited = parse_with(all_of(input.size() + 3), input, mask);
    // Sizing and parse get the same mask, so the capacities are tested against the very sections
    // that are read. An array sized too small shows up as a difference from the roomy run.
    const Parsed sized = parse_with(zembra::size_arrays(input, mask), input, mask);
    const zembra_test::CheckResult same =
        zembra_test::compare_calls(unlimited.record.map(), unlimited.setup, sized.record.map(), sized.setup);
    EXPECT_TRUE(same.ok()) << what << ": " << same.message;
}

// The partial masks and the zero mask check that sizing follows the selection, not just the full
// parse.
constexpr zembra::SectionMask kMasks[] = {
    ZEMBRA_ALL_SECTIONS, ZEMBRA_SECTION_BIT(zembra::SectionHitObjects),
    ZEMBRA_SECTION_BIT(zembra::SectionEditor) | ZEMBRA_SECTION_BIT(zembra::SectionEvents),
    ZEMBRA_SECTION_BIT(zembra::SectionColours) | ZEMBRA_SECTION_BIT(zembra::SectionTimingPoints), 0};

TEST(ArraySizing, GeneratedMapsAndMutantsFit) {
    // The fixed seed makes a failing mutant come back on the next run under the same map and
    // mutant number.
    std::mt19937_64 rng(5);
    for (uint64_t n = 1; n <= 24; ++n) {
        // Target sizes run from 7500 for the first map to 42000 for the last.
        const std::string map = zembra_tools::generate_beatmap(3, n, 6000 + 1500 * n);
        for (zembra::SectionMask mask : kMasks) expect_sized_well(map, mask, "generated map " + std::to_string(n));
        // Mutants: bytes replaced, removed or doubled at random places.
        for (int m = 0; m < 8; ++m) {
            std::string mutant = map;
            for (int edits = 0; edits < 6; ++edits) {
                const size_t at = rng() % mutant.size();
                // The sizeof below is reduced by one so that the terminating NUL is never drawn.
                static const char kBytes[] = "\n\r[]|,:BCLP0129 x";
                switch (rng() % 3) {
                    case 0: mutant[at] = kBytes[rng() % (sizeof kBytes - 1)]; break;
                    // Removes 1 to 40 bytes; near the end of the text erase stops at the last
                    // byte.
                    case 1: mutant.erase(at, 1 + rng() % 40); break;
                    default: {
                        const std::string piece = mutant.substr(at, 1 + rng() % 200);
                        // Puts the piece in front of its own original, so it appears twice in a
                        // row: "abcd" with at 1 and a piece of two bytes becomes "abcbcd". A piece
                        // can span whole lines and so repeat a section header.
                        mutant = mutant.substr(0, at) + piece + mutant.substr(at);
                        break;
                    }
                }
                // Keeps the modulo by the size in the next edit from dividing by zero.
                if (mutant.empty()) mutant.push_back('x');
            }
            expect_sized_well(mutant, ZEMBRA_ALL_SECTIONS, "mutant " + std::to_string(m) + " of map " + std::to_string(n));
        }
    }
}

TEST(ArraySizing, InputsAtTheBoundsFit) {
    const char* const cases[] = {
        "",
        "osu file format v128\n",
        "\xEF\xBB\xBF[Editor]\nVelocityPresets: 1,2,3,4,5,6,7\n",
        "[Editor]\nVelocityPresets: 1,2\nVelocityPresets: 1,2,3,4,5,6,7,8,9\n[Editor]\nVelocityPresets:1,,,,2\n",
        "[Editor]\n",
        "osu file format v128\n[HitObjects]\n1,1,1,2,0,B|1:1|L|2:2|P|3:3|C|4:4,1\n1,1,1,2,0,B5,1\n1,1,1,2,0,B2|1:1|B3|2:2,1\n",
        "osu file format v128\n[HitObjects]\n1,1,1,2,0,L,1\n1,1,1,2,0,B1,1\n1,1,1,2,0,B|1:1|B|2:2|B|3:3,1\r\n",
        "osu file format v14\n[HitObjects]\n1,1,1,2,0,B|1:1|L|2:2,1\n1,1,1,2,0,B|1:1|2:2,1,100,2|0|2,0:0|0:0|0:0,0:0:0:0:\n",
        "[HitObjects]\n1,1,1,1,0\n[HitObjects] \n1,1,1,1,0\n[HitObjects]\n2,2,2,1,0\n[]\n3,3,3,1,0\n",
        "[Events]\n2,100,200\n[Events]\n2,300,400\n[Events\n2,500,600\n [Events]\n2,700,800\n",
        "[Colours]\nCombo1: 1,2,3\r\nCombo2: 4,5,6\r[Colours]\rCombo3: 7,8,9",
        "[TimingPoints]\n0,500,4,1,0,100,1,0\n[TimingPoints]x\n0,500,4,1,0,100,1,0\n[TimingPoints]\n\n\n10,-100,4,1,0,100,0,0",
        "[hitobjects]\n1,1,1,1,0\n[HitObjects]\n1,1,1,1,0",
        "osu file format v127\nosu file format v128\n[HitObjects]\n1,1,1,2,0,B|1:1|L|2:2,1\n",
        "osu file format v128\r// osu file format v14\r[HitObjects]\r1,1,1,2,0,B4,1\r",
        "x osu file format v2147483648\n[HitObjects]\n1,1,1,2,0,C|1:1|P|2:2|3:3,1\n",
    };
    for (const char* text : cases) {
        for (zembra::SectionMask mask : kMasks) expect_sized_well(text, mask, zembra_test::printable(text));
    }
}

TEST(ArraySizing, CapacitiesStayCloseToWhatTheParseWrites) {
    uint64_t capacity_bytes = 0, written_bytes = 0;
    for (uint64_t n = 1; n <= 32; ++n) {
        const std::string map = zembra_tools::generate_beatmap(1, n, 64 * 1024);
        const ZembraCapacities caps = zembra::size_arrays(map);
        const Parsed p = parse_with(caps, map, ZEMBRA_ALL_SECTIONS);
        const zembra::Beatmap& m = p.record.map();
        capacity_bytes += zembra_capacity_bytes(&caps);
        // After the parse the counts are elements written, so the same byte function can measure
        // them as if they were capacities.
        const ZembraCapacities written{m.Breaks.count,     m.ComboColours.count, m.TimingPoints.count,
                                       m.HitObjects.count, m.Sliders.count,      m.PathSegments.count,
                                       m.PathPoints.count, m.VelocityPresets.count};
        written_bytes += zembra_capacity_bytes(&written);
    }
    // Taken over the sums of all 32 maps, so one loosely sized map can be offset by tighter ones.
    const double ratio = static_cast<double>(capacity_bytes) / static_cast<double>(written_bytes);
    // Stored in the test report even when the check passes, so a drift towards the limit can be
    // seen.
    RecordProperty("capacity_over_written", std::to_string(ratio));
    EXPECT_LE(ratio, 1.5) << capacity_bytes << " bytes of capacity for " << written_bytes << " bytes written";
}

}  // namespace
