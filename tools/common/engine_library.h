// Loads an engine library the way a real host does: the platform loader,
// then the single export, then everything through the interface record.
// The one platform-specific piece of the host tools.
#pragma once

#include <string>

#include "zembra_engine.h"

namespace zembra_tools {

struct LoadedEngine {
    const EngineInterface* engine = nullptr;  // null when loading failed
    std::string error;                        // one line, when it failed
};

LoadedEngine load_engine_library(const std::string& path);

// The engine library expected beside the running executable.
std::string default_engine_library_path();

}  // namespace zembra_tools
