// Fuzz target: the shipped engine, reached through its export, on inputs
// that end at an unreadable page, with mask, capacities and initial members
// taken from the input's first bytes. After every call the record must keep
// the contract of check_contract (counts within capacities, canaries, views
// inside the input, padding and reserved bytes untouched, element indices in
// range) and nothing past the record may change.
#include <cstddef>
#include <cstdint>

#include "fuzz_case.h"

namespace {

const zembra::EngineInterface* g_engine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loaded before the first input, so that the library's coverage counters
    // are registered before fuzzing starts.
    g_engine = zembra_fuzz::load_engine(ZEMBRA_ENGINE_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zembra_fuzz::GuardedInput input;
    static zembra_fuzz::FuzzRecord record;
    const zembra_fuzz::FuzzCase c = zembra_fuzz::decode_case(data, size);
    const char* text = input.place(c.text, c.text_size);
    record.reset(c, text);
    record.parse(g_engine, text, c.text_size, c.mask);
    zembra_fuzz::require_contract(record, "fast engine");
    return 0;
}
