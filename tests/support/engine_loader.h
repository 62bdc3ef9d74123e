// Reaches a built engine library the way a host does: dlopen, then the
// single export, then parse through the interface record.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "zembra_engine.h"

namespace zembra_test {

inline const EngineInterface* load_engine(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::abort();
    }
    auto entry = reinterpret_cast<ZembraEngineEntry>(dlsym(handle, "zembra_engine_v2"));
    if (entry == nullptr) std::abort();
    return entry();
}

// The shipped library (fast paths on).
inline const EngineInterface* fast_engine() {
    static const EngineInterface* engine = load_engine(ZEMBRA_ENGINE_PATH);
    return engine;
}

// The reference library with every fast path switched off.
inline const EngineInterface* scalar_engine() {
    static const EngineInterface* engine = load_engine(ZEMBRA_SCALAR_ENGINE_PATH);
    return engine;
}

}  // namespace zembra_test
