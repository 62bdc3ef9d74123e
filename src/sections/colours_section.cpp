// Placeholder until this section's reader lands: the section is passed over.
#include "section_readers.h"

#include "../driver/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_colours_section(const char* begin, const char* end, Beatmap*, uint64_t*) {
    return skip_section(begin, end);
}

ZEMBRA_NAMESPACE_END
