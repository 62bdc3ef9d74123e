/*
 * Turns a whole view into an optional integer, rejecting leftovers after the number.
 */
#include "int_fields.h"

ZEMBRA_NAMESPACE_BEGIN

OptionalInt32 parse_int_field(StrView view) {
    if (view.size == 0) return {0, false};
    const char* end = view.data + view.size;
    const char* p = skip_blanks(view.data, end);
    int64_t v;
    const char* after = scan_int64(p, end, &v);
    // v is unset when after equals p, so that test comes first.
    if (after == p || !in_field_range(v)) return {0, false};
    if (skip_blanks(after, end) != end) return {0, false};
    return {static_cast<int32_t>(v), true};
}

ZEMBRA_NAMESPACE_END
