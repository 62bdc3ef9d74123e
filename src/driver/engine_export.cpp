// The library's only export and its constant interface record.
#include "parse_driver.h"
#include "zembra_engine.h"

namespace {

void parse_entry(const StrView* input, Beatmap* out, const SectionMask* sections) {
    zembra::parse(input, out, sections);
}

constexpr EngineInterface kInterface = {1, parse_entry};

}  // namespace

extern "C" ZEMBRA_EXPORT const EngineInterface* zembra_engine_v2(void) { return &kInterface; }
