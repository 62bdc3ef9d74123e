// Reaches a built engine library the way a host does: the platform loader,
// then the single export, then parse through the interface record.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <string>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "zembra_engine.h"

#if defined(_WIN32)
// The three loader calls the tests use, over LoadLibrary and GetProcAddress,
// so that a test that opens a library itself reads the same on both
// platforms. A library stays loaded for the life of the test program.
#ifndef RTLD_NOW
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0
#endif
inline void* dlopen(const char* path, int /*flags*/) {
    std::string native(path);
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    return reinterpret_cast<void*>(LoadLibraryA(native.c_str()));
}
inline void* dlsym(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
inline const char* dlerror() {
    static thread_local char message[48];
    std::snprintf(message, sizeof message, "Windows error %" PRIu32, static_cast<uint32_t>(GetLastError()));
    return message;
}
#endif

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
