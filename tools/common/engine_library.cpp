/*
 * Opens an engine shared library by path, calls its exported entry function and returns the
 * interface record it gives, or a null record with a one-line error. The Windows and POSIX halves
 * take the same steps: load, look up the export, call it, check the record. The default path is
 * derived from the running executable's location rather than the working directory.
 */
#include "engine_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <vector>

namespace zembra_tools {

namespace {

std::string directory_of(const std::string& path) {
    // A file directly under the root, such as "/tool", gives an empty string, so appending "/name"
    // still yields a path in the root.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

#if defined(_WIN32)

LoadedEngine load_engine_library(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        return {nullptr, "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")"};
    }
    FARPROC entry = GetProcAddress(module, "zembra_engine_v2");
    if (entry == nullptr) return {nullptr, path + " has no zembra_engine_v2 export"};
    const EngineInterface* engine = reinterpret_cast<ZembraEngineEntry>(reinterpret_cast<void*>(entry))();
    if (engine == nullptr || engine->version != 1 || engine->parse == nullptr) {
        return {nullptr, path + " returned an unusable interface record"};
    }
    // The library is left loaded on purpose of this pointer: the record belongs to the library,
    // and unloading it would leave the pointer dangling.
    return {engine, {}};
}

std::string default_engine_library_path() {
    std::vector<char> buf(32768);
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    return directory_of(std::string(buf.data(), n)) + "\\zembra_engine_avx2.dll";
}

#else

LoadedEngine load_engine_library(const std::string& path) {
    // RTLD_NOW resolves function symbols here, so an unresolved one becomes a load error instead
    // of a failure during a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Reading dlerror() also clears it, so the result is kept and tested rather than fetched
        // twice.
        const char* why = dlerror();
        return {nullptr, "cannot load " + path + ": " + (why ? why : "unknown error")};
    }
    void* entry = dlsym(handle, "zembra_engine_v2");
    if (entry == nullptr) return {nullptr, path + " has no zembra_engine_v2 export"};
    const EngineInterface* engine = reinterpret_cast<ZembraEngineEntry>(entry)();
    if (engine == nullptr || engine->version != 1 || engine->parse == nullptr) {
        return {nullptr, path + " returned an unusable interface record"};
    }
    return {engine, {}};
}

std::string default_engine_library_path() {
    std::vector<char> buf(4096);
    // readlink() adds no terminating zero, so the string is built from the returned length. On
    // failure the "." fallback makes the path relative to the working directory.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const std::string exe = n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string(".");
    return directory_of(exe) + "/libzembra_engine_avx2.so";
}

#endif

}  // namespace zembra_tools
