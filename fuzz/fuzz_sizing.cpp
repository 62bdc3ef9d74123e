// Fuzz target: the host helper's sizing. For any input and section mask, a
// parse with the capacities zembra_size_arrays gives must write exactly what
// a parse with room for everything writes (so no line is ever rejected for
// want of room), and the helper's 64- and 16-byte tally loops must agree
// with their byte-by-byte definition. The input ends at an unreadable page,
// so a tally that reads past the end faults.
//
// Layout: the first two bytes choose the section mask (bits 1 to 9), the
// rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_case.h"
#include "section_tally.h"
#include "support/record_checks.h"
#include "zembra_host.h"

namespace {

const zembra::EngineInterface* g_engine = nullptr;

// Room for everything: every element needs at least one byte of its own in
// the input, the presets three more for the defaults.
constexpr uint64_t kMaxText = 1u << 16;
constexpr ZembraCapacities kUnlimited{kMaxText + 3, kMaxText + 3, kMaxText + 3, kMaxText + 3,
                                      kMaxText + 3, kMaxText + 3, kMaxText + 3, kMaxText + 3};

struct Parse {
    zembra::Beatmap map;
    zembra_test::CallSetup setup;
};

void parse_into(void* block, const ZembraCapacities& caps, const char* text, size_t n, zembra::SectionMask mask,
                Parse* out) {
    zembra_set_defaults(&out->map);
    zembra_attach_arrays(&out->map, &caps, block);
    const zembra::Beatmap& m = out->map;
    const void* items[zembra_test::kArrayCount] = {m.Breaks.items,     m.ComboColours.items, m.TimingPoints.items,
                                                   m.HitObjects.items, m.Sliders.items,      m.PathSegments.items,
                                                   m.PathPoints.items, m.VelocityPresets.items};
    const uint64_t capacities[zembra_test::kArrayCount] = {caps.Breaks,     caps.ComboColours, caps.TimingPoints,
                                                           caps.HitObjects, caps.Sliders,      caps.PathSegments,
                                                           caps.PathPoints, caps.VelocityPresets};
    out->setup = zembra_test::CallSetup{text, n, {}};
    for (size_t i = 0; i < zembra_test::kArrayCount; ++i) out->setup.arrays[i] = {items[i], capacities[i]};
    const zembra::StrView input{text, n};
    g_engine->parse(&input, &out->map, &mask);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_engine = zembra_fuzz::load_engine(ZEMBRA_ENGINE_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size - 2 > kMaxText) return 0;
    static zembra_fuzz::GuardedInput input;
    static void* unlimited_block = std::malloc(zembra_capacity_bytes(&kUnlimited) + 8);
    static void* sized_block = std::malloc(zembra_capacity_bytes(&kUnlimited) + 8);
    const zembra::SectionMask mask =
        ((static_cast<zembra::SectionMask>(data[0]) | static_cast<zembra::SectionMask>(data[1]) << 8) << 1) & 0x3FEu;
    const size_t n = size - 2;
    const char* text = input.place(data + 2, n);

    zembra_host::InputTally fast, scalar;
    zembra_host::tally_input(text, n, &fast, false);
    zembra_host::tally_input(text, n, &scalar, true);
    for (int id = 0; id < 10; ++id) {
        if (!(fast.sections[id] == scalar.sections[id])) zembra_fuzz::report("tally", "block loop differs from the definition");
    }
    if (fast.typed_paths != scalar.typed_paths) zembra_fuzz::report("tally", "typed paths differ");

    ZembraCapacities caps;
    zembra_size_arrays(text, n, mask, &caps);
    static Parse unlimited, sized;
    parse_into(unlimited_block, kUnlimited, text, n, mask, &unlimited);
    parse_into(sized_block, caps, text, n, mask, &sized);
    const zembra_test::CheckResult same =
        zembra_test::compare_calls(unlimited.map, unlimited.setup, sized.map, sized.setup);
    if (!same) zembra_fuzz::report("sizing", same.message);
    return 0;
}
