// The body of parse: one forward pass over the whole input.
#pragma once

#include "../base/engine_config.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

void parse(const StrView* input, Beatmap* out, const SectionMask* sections);

ZEMBRA_NAMESPACE_END
