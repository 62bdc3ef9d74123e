// Choosing the engine library by processor and loading it with the
// platform loader: the one platform-specific piece of the helper.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host_error.h"
#include "zembra_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// Chooses an engine library, loads it and hands the caller a handle that owns it until
// zembra_engine_unload. Control in zembra_engine_load runs from choosing a file, through the
// processor check, to opening it, finding its entry point and checking the interface record; this
// struct is filled only after all of that has passed. The Windows and POSIX branches define the
// same constants and functions, so the code below them is shared. The engine pointer comes from
// the library behind handle, so it must not be used after the unload.
struct ZembraEngine {
    void* handle = nullptr;
    const zembra::EngineInterface* engine = nullptr;
    std::string path;
    const char* variant = ZEMBRA_VARIANT_AVX2;
};

namespace {

using zembra_host::report;

#if defined(_WIN32)
constexpr char kSeparator = '\\';
const char* const kSeparators = "/\\";
const char* const kAvx2File = "zembra_engine_avx2.dll";
const char* const kBaselineFile = "zembra_engine_baseline.dll";
// How every name of the baseline library starts; file names compare without
// regard to letter case here.
const char* const kBaselineStem = "zembra_engine_baseline.";
constexpr bool kNamesIgnoreCase = true;

// Asks which module contains one of the helper's own functions, so the answer is the helper's file
// and not the host program's. The lookup leaves the module's reference count alone, so nothing has
// to be released here. Empty on failure.
std::string module_path_of_helper() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&zembra_engine_load), &module)) {
        return {};
    }
    std::vector<char> buf(32768);
    const DWORD n = GetModuleFileNameA(module, buf.data(), static_cast<DWORD>(buf.size()));
    return std::string(buf.data(), n);
}

void* open_library(const std::string& path, std::string* why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) *why = "error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* find_entry(void* handle) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), "zembra_engine_v2"));
}
void close_library(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }
#else
constexpr char kSeparator = '/';
const char* const kSeparators = "/";
// Two steps are needed because # does not expand its argument: the outer macro expands the version
// first, so a major of 3 would give "3" and not the macro's name.
#define ZEMBRA_STR2(x) #x
#define ZEMBRA_STR(x) ZEMBRA_STR2(x)
// The run-time names (the SONAMEs), which a runtime-only install has too.
const char* const kAvx2File = "libzembra_engine_avx2.so." ZEMBRA_STR(ZEMBRA_HOST_VERSION_MAJOR);
const char* const kBaselineFile = "libzembra_engine_baseline.so." ZEMBRA_STR(ZEMBRA_HOST_VERSION_MAJOR);
#undef ZEMBRA_STR
#undef ZEMBRA_STR2
// How every name of the baseline library starts: .so, .so.MAJOR and the
// fully versioned file alike.
const char* const kBaselineStem = "libzembra_engine_baseline.";
constexpr bool kNamesIgnoreCase = false;

std::string module_path_of_helper() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&zembra_engine_load), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

void* open_library(const std::string& path, std::string* why) {
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at a later call.
    // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* text = dlerror();
        *why = text ? text : "unknown error";
    }
    return handle;
}
void* find_entry(void* handle) { return dlsym(handle, "zembra_engine_v2"); }
void close_library(void* handle) { dlclose(handle); }
#endif

// With no directory in the helper's path, or no path at all, the result starts with "./". The
// separator matters: dlopen searches the system's library directories for a bare name.
std::string library_beside_helper(const char* file) {
    const std::string helper = module_path_of_helper();
    const size_t slash = helper.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string(".") : helper.substr(0, slash);
    return dir + kSeparator + file;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `path` names the baseline library, the one library that runs
// without AVX2. Anything else (the AVX2 library, a renamed copy, a library
// of unknown build) is taken to need AVX2: the safe side, since the helper
// cannot look inside a library without running its code.
bool names_baseline_library(const std::string& path) {
    // Only the file name counts, so a directory named like the baseline library does not match.
    const size_t slash = path.find_last_of(kSeparators);
    const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    const size_t stem = std::strlen(kBaselineStem);
    if (std::strlen(name) < stem) return false;
    for (size_t i = 0; i < stem; ++i) {
        // The stem is already lower case, so folding the name alone is enough.
        // "libzembra_engine_baseline.so.1" matches, while "libzembra_engine_baseline2.so" fails at
        // the final dot.
        const char c = kNamesIgnoreCase ? ascii_lower(name[i]) : name[i];
        if (c != kBaselineStem[i]) return false;
    }
    return true;
}

std::string default_library_path(bool avx2) { return library_beside_helper(avx2 ? kAvx2File : kBaselineFile); }

}  // namespace

// Returns the full path's length whatever path_size is. ZEMBRA_LIBRARY is not consulted, so
// zembra_engine_load may choose another file.
extern "C" size_t zembra_default_library_path(char* path, size_t path_size) {
    const std::string p = default_library_path(zembra_cpu_supports_avx2() != 0);
    report(ZEMBRA_OK, p, path, path_size);
    return p.size();
}

// A null or unknown variant gives an empty path and 0. Neither the processor nor the file's
// existence is checked.
extern "C" size_t zembra_variant_library_path(const char* variant, char* path, size_t path_size) {
    std::string p;
    if (variant != nullptr && std::strcmp(variant, ZEMBRA_VARIANT_AVX2) == 0) {
        p = library_beside_helper(kAvx2File);
    } else if (variant != nullptr && std::strcmp(variant, ZEMBRA_VARIANT_BASELINE) == 0) {
        p = library_beside_helper(kBaselineFile);
    }
    report(ZEMBRA_OK, p, path, path_size);
    return p.size();
}

extern "C" ZembraStatus zembra_engine_load(const char* path, ZembraEngine** engine, char* error,
                                           size_t error_size) {
    if (engine == nullptr) return report(ZEMBRA_ERROR_ARGUMENT, "no place for the engine", error, error_size);
    *engine = nullptr;
    const bool avx2 = zembra_cpu_supports_avx2() != 0;
    std::string chosen;
    // An empty path or an empty ZEMBRA_LIBRARY counts as not given. The caller's path wins over
    // the environment, which wins over the default.
    if (path != nullptr && path[0] != '\0') {
        chosen = path;
    } else if (const char* env = std::getenv("ZEMBRA_LIBRARY"); env != nullptr && env[0] != '\0') {
        chosen = env;
    } else {
        chosen = default_library_path(avx2);
    }
    // The AVX2 library's code uses AVX2 throughout, from its first
    // function on: check before loading it, so that an older processor gets
    // a message instead of an illegal instruction.
    const bool baseline = names_baseline_library(chosen);
    // Only a path from the caller or the environment can fail here, since the default without AVX2
    // is already the baseline file.
    if (!baseline && !avx2) {
        return report(ZEMBRA_ERROR_CPU,
                      "this processor (or its operating system) lacks AVX2, which " + chosen +
                          " needs: it needs an x86-64 processor with AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT "
                          "and an operating system that saves the YMM registers; the baseline library " +
                          library_beside_helper(kBaselineFile) + " runs on any x86-64 processor",
                      error, error_size);
    }
    std::string why;
    void* handle = open_library(chosen, &why);
    if (handle == nullptr) return report(ZEMBRA_ERROR_LOAD, "cannot load " + chosen + ": " + why, error, error_size);
    void* entry = find_entry(handle);
    // Until a ZembraEngine owns the handle, each failure has to close it before returning.
    if (entry == nullptr) {
        close_library(handle);
        return report(ZEMBRA_ERROR_LOAD, chosen + " has no zembra_engine_v2 export", error, error_size);
    }
    const zembra::EngineInterface* iface = reinterpret_cast<ZembraEngineEntry>(entry)();
    // The order matters: parse is read only once the record is non-null and its version is 1.
    if (iface == nullptr || iface->version != 1 || iface->parse == nullptr) {
        close_library(handle);
        return report(ZEMBRA_ERROR_LOAD, chosen + " returned an unusable interface record", error, error_size);
    }
    ZembraEngine* loaded = new (std::nothrow) ZembraEngine;
    if (loaded == nullptr) {
        close_library(handle);
        return report(ZEMBRA_ERROR_MEMORY, "out of memory", error, error_size);
    }
    loaded->handle = handle;
    loaded->engine = iface;
    loaded->path = chosen;
    // Judged from the file name alone, so a renamed baseline library is reported as AVX2.
    loaded->variant = baseline ? ZEMBRA_VARIANT_BASELINE : ZEMBRA_VARIANT_AVX2;
    *engine = loaded;
    return ZEMBRA_OK;
}

extern "C" const zembra::EngineInterface* zembra_engine_interface(const ZembraEngine* engine) {
    return engine ? engine->engine : nullptr;
}

// The text belongs to the engine and is valid until it is unloaded; a null engine gives "".
extern "C" const char* zembra_engine_path(const ZembraEngine* engine) {
    return engine ? engine->path.c_str() : "";
}

extern "C" const char* zembra_engine_variant(const ZembraEngine* engine) {
    return engine ? engine->variant : "";
}

// Null does nothing. The library is closed first because its handle is stored in the struct being
// deleted.
extern "C" void zembra_engine_unload(ZembraEngine* engine) {
    if (engine == nullptr) return;
    close_library(engine->handle);
    delete engine;
}
