// Placeholder until this section's reader lands: the section is passed over.
#include "section_readers.h"

#include "../driver/line_scan.h"

ZEMBRA_NAMESPACE_BEGIN

const char* read_general_section(const char* begin, const char* end, Beatmap*) {
    return skip_section(begin, end);
}

const char* read_metadata_section(const char* begin, const char* end, Beatmap*) {
    return skip_section(begin, end);
}

ZEMBRA_NAMESPACE_END
