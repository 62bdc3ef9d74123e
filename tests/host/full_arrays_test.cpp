// Arrays too small for an input: zembra_full_arrays names the array that ran
// out (and only that one), a parse with room to spare names none, and a
// zembra::Record sized for a small file grows when it meets a larger one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "beatmap_generator.h"
#include "zembra_host.hpp"

namespace {

// Checks which array is reported as full by running small texts through one path. Capacities come
// from zembra::size_arrays, parse_into lays the arrays out in one block and runs the engine's raw
// parse, and zembra_full_arrays is then asked about the same record, capacities and text. The
// shortage test lowers a single capacity between two such parses, so nothing else differs. The
// last test leaves the storage to zembra::Record instead. The engine is loaded at first use and
// shared from then on.
const zembra::Engine& engine() {
    static const zembra::Engine loaded = zembra::Engine::load(ZEMBRA_ENGINE_PATH);
    return loaded;
}

// The arrays of map are attached to block, so the two must live together; a copied Parse would
// have its own block but a map still attached to the first one.
struct Parse {
    std::vector<uint64_t> block;
    zembra::Beatmap map;
};

// A host's own parse into arrays of the given capacities.
void parse_into(Parse* p, const ZembraCapacities& caps, const std::string& text, zembra::SectionMask mask) {
    // Dividing by 8 rounds down, so one more word covers the remainder: 20 bytes give 3 words, and
    // 0 bytes still give one, which keeps data() non-null.
    p->block.assign(zembra_capacity_bytes(&caps) / 8 + 1, 0);
    zembra_set_defaults(&p->map);
    zembra_attach_arrays(&p->map, &caps, p->block.data());
    const zembra::StrView input{text.data(), text.size()};
    engine().interface_record()->parse(&input, &p->map, &mask);
}

// Returns a reference into c, so a caller can lower the capacity in place. The array order must
// follow the ZEMBRA_ARRAY_ bits: bit 4 stops the loop at i = 2, TimingPoints. The argument must be
// exactly one of the eight lowest bits, or the loop finds no valid index.
uint64_t& capacity_of(ZembraCapacities& c, uint32_t bit) {
    uint64_t* const arrays[] = {&c.Breaks,     &c.ComboColours, &c.TimingPoints, &c.HitObjects,
                                &c.Sliders,    &c.PathSegments, &c.PathPoints,   &c.VelocityPresets};
    unsigned i = 0;
    while ((1u << i) != bit) ++i;
    return *arrays[i];
}

TEST(FullArrays, NamesTheArrayThatRanOut) {
    const struct {
        const char* text;
        uint32_t array;
        uint64_t capacity;
    } cases[] = {
        {"[Events]\n2,100,200\n2,300,400\n", ZEMBRA_ARRAY_BREAKS, 1},
        {"[Colours]\nCombo1: 1,2,3\nCombo2: 4,5,6\n", ZEMBRA_ARRAY_COMBO_COLOURS, 1},
        {"[TimingPoints]\n0,500,4,1,0,100,1,0\n100,-100,4,1,0,100,0,0\n", ZEMBRA_ARRAY_TIMING_POINTS, 1},
        {"[HitObjects]\n1,1,1,1,0\n2,2,2,1,0\n3,3,3,1,0\n", ZEMBRA_ARRAY_HIT_OBJECTS, 2},
        {"[HitObjects]\n1,1,1,2,0,L|5:5,1,10\n2,2,2,2,0,B|6:6|7:7,1,10\n", ZEMBRA_ARRAY_SLIDERS, 1},
        {"osu file format v128\n[HitObjects]\n1,1,1,2,0,B|1:1|L|2:2,1,10\n", ZEMBRA_ARRAY_PATH_SEGMENTS, 1},
        {"[HitObjects]\n1,1,1,2,0,L|5:5,1,10\n2,2,2,2,0,B|6:6|7:7,1,10\n", ZEMBRA_ARRAY_PATH_POINTS, 2},
        {"[Editor]\nVelocityPresets: 1,2,3,4\n", ZEMBRA_ARRAY_VELOCITY_PRESETS, 3},
        {"[Editor]\nBeatDivisor: 4\n", ZEMBRA_ARRAY_VELOCITY_PRESETS, 2},  // the three defaults do not fit
    };
    for (const auto& c : cases) {
        ZembraCapacities caps = zembra::size_arrays(c.text);
        // Guards the case itself: unless the text really needs more than c.capacity, the
        // assignment below would not make the array too small.
        ASSERT_GT(capacity_of(caps, c.array), c.capacity) << c.text;
        Parse ample;
        parse_into(&ample, caps, c.text, ZEMBRA_ALL_SECTIONS);
        EXPECT_EQ(zembra_full_arrays(&ample.map, &caps, c.text, std::strlen(c.text), ZEMBRA_ALL_SECTIONS), 0u)
            << c.text;

        // The same caps then go to both the parse and the question, because zembra_full_arrays has
        // to be told the capacities the record was filled under.
        capacity_of(caps, c.array) = c.capacity;
        Parse short_of_room;
        parse_into(&short_of_room, caps, c.text, ZEMBRA_ALL_SECTIONS);
        EXPECT_EQ(zembra_full_arrays(&short_of_room.map, &caps, c.text, std::strlen(c.text), ZEMBRA_ALL_SECTIONS),
                  c.array)
            << c.text;
        // Which arrays the input can need depends on the sections asked for.
        const zembra::SectionMask none = 0;
        EXPECT_EQ(zembra_full_arrays(&short_of_room.map, &caps, c.text, std::strlen(c.text), none), 0u) << c.text;
    }
}

// Two lines are rejected for their content, one being no object and one holding 9999999999, which
// 32 bits cannot hold. The count of rejected lines alone therefore cannot stand for a lack of
// room.
TEST(FullArrays, RejectedLinesOfTheFilesOwnAreNoSignOfAFullArray) {
    const std::string text = "[HitObjects]\n1,1,1,1,0\nnot an object\n2,2,2,9999999999,0\n3,3,3,1,0\n";
    const ZembraCapacities caps = zembra::size_arrays(text);
    Parse p;
    parse_into(&p, caps, text, ZEMBRA_ALL_SECTIONS);
    EXPECT_EQ(p.map.RejectedLines, 2u);
    EXPECT_EQ(zembra_full_arrays(&p.map, &caps, text.data(), text.size(), ZEMBRA_ALL_SECTIONS), 0u);
}

TEST(FullArrays, ARecordSizedForASmallFileGrowsForALargerOne) {
    const std::string small = "[HitObjects]\n1,1,1,1,0\n2,2,2,2,0,L|3:3,1,10\n";
    const std::string large = zembra_tools::generate_beatmap(2, 7, 256 * 1024);
    zembra::Record record(zembra::size_arrays(small));
    // A copy taken before the parse, since the record's own capacities change when it grows.
    const ZembraCapacities small_caps = record.capacities();

    record.parse(engine().interface_record(), large, ZEMBRA_ALL_SECTIONS);
    const zembra::Result whole = engine().parse_bytes(large);
    // Makes sure the large text outgrows the small sizing; otherwise the comparisons below would
    // pass without any growth.
    EXPECT_GT(whole.hit_objects().size(), small_caps.HitObjects);
    EXPECT_EQ(record.map().HitObjects.count, whole.hit_objects().size());
    EXPECT_EQ(record.map().PathPoints.count, whole.path_points().size());
    EXPECT_EQ(record.map().RejectedLines, whole->RejectedLines);
    EXPECT_GE(record.capacities().HitObjects, whole.hit_objects().size());

    // Grown once, it keeps its storage for inputs that fit.
    const void* storage = record.map().HitObjects.items;
    record.parse(engine().interface_record(), small, ZEMBRA_ALL_SECTIONS);
    EXPECT_EQ(record.map().HitObjects.count, 2u);
    EXPECT_EQ(record.map().HitObjects.items, storage);
}

}  // namespace
