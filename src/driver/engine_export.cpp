// The library's only export and its constant interface record.
#include "parse_driver.h"
#include "zembra_engine.h"

namespace {

void parse_entry(const zembra::StrView* input, zembra::Beatmap* out, const zembra::SectionMask* sections) {
    zembra::parse(input, out, sections);
}

constexpr zembra::EngineInterface kInterface = {1, parse_entry};

}  // namespace

extern "C" ZEMBRA_EXPORT const zembra::EngineInterface* zembra_engine_v2(void) { return &kInterface; }
