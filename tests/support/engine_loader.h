// Reaches a built engine library the way a host does: dlopen, then the
// single export, then parse through the interface record.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "zembra_engine.h"

namespace zembra_test {

inline const zembra::EngineInterface* load_engine(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::abort();
    }
    auto entry = reinterpret_cast<ZembraEngineEntry>(dlsym(handle, "zembra_engine_v2"));
    if (entry == nullptr) std::abort();
    return entry();
}

// The AVX2 library (fast paths on).
inline const zembra::EngineInterface* avx2_engine() {
    static const zembra::EngineInterface* engine = load_engine(ZEMBRA_ENGINE_PATH);
    return engine;
}

// The baseline library: every fast path off, the byte searches with SSE2;
// the reference the AVX2 one is held against.
inline const zembra::EngineInterface* baseline_engine() {
    static const zembra::EngineInterface* engine = load_engine(ZEMBRA_BASELINE_ENGINE_PATH);
    return engine;
}

struct NamedEngine {
    const char* name;
    const zembra::EngineInterface* api;
};

// Both libraries: every behaviour of the driver holds for each.
inline std::array<NamedEngine, 2> both_engines() {
    return {{{"avx2", avx2_engine()}, {"baseline", baseline_engine()}}};
}

}  // namespace zembra_test
