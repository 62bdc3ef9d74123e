// The loader of a build whose engine is linked into the same module as the
// helper (the WebAssembly build): there is no library to choose or load, so
// loading hands out that one engine, the baseline core.
#include <new>
#include <string>

#include "host_error.h"
#include "zembra_host.h"

struct ZembraEngine {
    const zembra::EngineInterface* engine = nullptr;
};

namespace {

using zembra_host::report;

}  // namespace

extern "C" size_t zembra_default_library_path(char* path, size_t path_size) {
    report(ZEMBRA_OK, "", path, path_size);
    return 0;
}

extern "C" size_t zembra_variant_library_path(const char*, char* path, size_t path_size) {
    report(ZEMBRA_OK, "", path, path_size);
    return 0;
}

extern "C" ZembraStatus zembra_engine_load(const char* path, ZembraEngine** engine, char* error,
                                           size_t error_size) {
    if (engine == nullptr) return report(ZEMBRA_ERROR_ARGUMENT, "no place for the engine", error, error_size);
    *engine = nullptr;
    if (path != nullptr && path[0] != '\0') {
        return report(ZEMBRA_ERROR_LOAD,
                      std::string("cannot load ") + path + ": this build's engine is linked in, it loads no library",
                      error, error_size);
    }
    ZembraEngine* linked = new (std::nothrow) ZembraEngine;
    if (linked == nullptr) return report(ZEMBRA_ERROR_MEMORY, "out of memory", error, error_size);
    linked->engine = zembra_engine_v2();
    *engine = linked;
    return ZEMBRA_OK;
}

extern "C" const zembra::EngineInterface* zembra_engine_interface(const ZembraEngine* engine) {
    return engine ? engine->engine : nullptr;
}

extern "C" const char* zembra_engine_path(const ZembraEngine*) { return ""; }

extern "C" const char* zembra_engine_variant(const ZembraEngine* engine) {
    return engine ? ZEMBRA_VARIANT_BASELINE : "";
}

extern "C" void zembra_engine_unload(ZembraEngine* engine) { delete engine; }
