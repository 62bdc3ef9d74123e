// The sizing rule, for the helper's own use: capacities from a tally that
// a caller has already made (the owned result also reads its header flag).
#pragma once

#include "section_tally.h"
#include "zembra_host.h"

namespace zembra_host {

ZembraCapacities capacities_of(const InputTally& tally, zembra::SectionMask sections);

}  // namespace zembra_host
