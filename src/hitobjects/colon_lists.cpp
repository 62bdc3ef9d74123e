#include "colon_lists.h"

#include "../fields/int_fields.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// Entries of 1 to 9 plain digits (always in range, no blanks, no sign), each
// followed by ':', up to the last examined one: such a list passes without
// reading a number. False means only that the list is not of that shape.
bool is_plain_digit_list(const char* p, const char* end, int last) {
    if constexpr (!kFastDecoders) return false;
    for (int n = 1;; ++n) {
        const char* const digits = p;
        while (p < end && p - digits < 10 && is_digit(*p)) ++p;
        const ptrdiff_t count = p - digits;
        if (count == 0 || count > 9 || p == end || *p != ':') return false;
        if (n == last) return true;
        ++p;
    }
}

}  // namespace

bool check_colon_list_rest(StrView view, bool short_form) {
    const char* p = view.data;
    const char* const end = p + view.size;
    const int last = short_form ? 2 : 4;
    if (is_plain_digit_list(p, end, last)) return true;
    for (int n = 1;; ++n) {
        int64_t v = 0;
        const char* after = read_int_field(p, end, &v);
        if (after == p) return false;
        if (after == end) return n >= 2;
        if (*after != ':') return false;
        if (n == last) return true;  // the rest (a file name) is free text
        p = after + 1;
    }
}

ZEMBRA_NAMESPACE_END
