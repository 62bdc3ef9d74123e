// Fuzz target: the AVX2 library and the baseline library (every fast path
// off, the byte searches with SSE2) on the same case must write the same
// record and the same elements.
//
// The fast engine reads the text where it ends at an unreadable page; the
// baseline engine reads an exact-size heap copy, whose redzones on both sides
// catch a read before the first byte as well as after the last. Views are
// therefore compared as positions within each call's own input.
//
// Bytes without defined content (element padding, PathSegment.Degree when
// HasDegree is 0) are not compared: no host may read them. Setting
// ZEMBRA_FUZZ_STRICT=1 in the environment compares them too, for when a
// route is suspected of leaking stack bytes into the caller's arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_case.h"

namespace {

const zembra::EngineInterface* g_fast = nullptr;
const zembra::EngineInterface* g_baseline = nullptr;
bool g_strict = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_fast = zembra_fuzz::load_engine(ZEMBRA_ENGINE_PATH);
    g_baseline = zembra_fuzz::load_engine(ZEMBRA_BASELINE_ENGINE_PATH);
    const char* strict = std::getenv("ZEMBRA_FUZZ_STRICT");
    g_strict = strict != nullptr && std::strcmp(strict, "1") == 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zembra_fuzz::GuardedInput guarded;
    static zembra_fuzz::FuzzRecord fast;
    static zembra_fuzz::FuzzRecord baseline;
    const zembra_fuzz::FuzzCase c = zembra_fuzz::decode_case(data, size);

    const char* fast_text = guarded.place(c.text, c.text_size);
    // An empty text gets no buffer at all: the engine must not read it.
    std::unique_ptr<char[]> copy(c.text_size != 0 ? new char[c.text_size] : nullptr);
    if (c.text_size != 0) std::memcpy(copy.get(), c.text, c.text_size);

    fast.reset(c, fast_text);
    baseline.reset(c, copy.get());
    fast.parse(g_fast, fast_text, c.text_size, c.mask);
    baseline.parse(g_baseline, copy.get(), c.text_size, c.mask);

    zembra_fuzz::require_contract(fast, "fast engine");
    zembra_fuzz::require_contract(baseline, "baseline engine");
    const zembra_test::CheckResult same =
        zembra_test::compare_calls(fast.map(), fast.setup(), baseline.map(), baseline.setup(), g_strict);
    if (!same) zembra_fuzz::report("fast and baseline engines differ", same.message);
    return 0;
}
