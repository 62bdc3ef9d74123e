// Placeholder until this section's reader lands: the section is passed over.
#include "section_readers.h"

#include "../driver/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_timing_points(Beatmap*, uint64_t*, const char* begin, const char* end,
                               int32_t) {
    return skip_section(begin, end);
}

ZEMBRA_NAMESPACE_END
