// The few POSIX loader calls the tests use, over LoadLibrary and
// GetProcAddress, so that a test that opens an engine library reads the same
// on Linux and Windows. On the include path of the Windows build only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x100

// The flags have no Windows meaning: a DLL is bound at load and its names
// are reached through its handle only. A library stays loaded for the life
// of the test program.
inline void* dlopen(const char* path, int /*flags*/) {
    char native[MAX_PATH * 4];
    size_t i = 0;
    for (; path[i] != '\0' && i + 1 < sizeof native; ++i) native[i] = path[i] == '/' ? '\\' : path[i];
    native[i] = '\0';
    return reinterpret_cast<void*>(LoadLibraryA(native));
}

inline void* dlsym(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

inline int dlclose(void* handle) { return FreeLibrary(static_cast<HMODULE>(handle)) ? 0 : -1; }

inline const char* dlerror() {
    static thread_local char message[48];
    snprintf(message, sizeof message, "Windows error %" PRIu32, static_cast<uint32_t>(GetLastError()));
    return message;
}
