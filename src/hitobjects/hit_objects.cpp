// Placeholder until this section's reader lands: the section is passed over.
#include "hit_object_reader.h"

#include "../driver/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_hit_objects(Beatmap*, ElementCounts*, const char* begin, const char* end,
                             const ScanConstants*, int32_t) {
    return skip_section(begin, end);
}

ZEMBRA_NAMESPACE_END
