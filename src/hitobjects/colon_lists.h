// The ':'-separated integer lists that end hit-object and slider lines: the
// hit sample of every object and the entries of a slider's edge sets.
#pragma once

#include "../base/engine_config.h"
#include "../format/int_scan.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// digit ':' digit ':' digit ':' digit ':' at p, 8 bytes available: the
// commonest hit-sample and edge-set text, accepted without reading numbers.
ZEMBRA_INLINE bool is_four_digit_list(const char* p) {
    return is_digit(p[0]) && p[1] == ':' && is_digit(p[2]) && p[3] == ':' && is_digit(p[4]) &&
           p[5] == ':' && is_digit(p[6]) && p[7] == ':';
}

// The same with a two-digit fourth number (a volume of 10 to 99), 9 bytes
// available: digit ':' digit ':' digit ':' digit digit ':'.
ZEMBRA_INLINE bool is_two_digit_volume_list(const char* p) {
    return is_digit(p[0]) && p[1] == ':' && is_digit(p[2]) && p[3] == ':' && is_digit(p[4]) &&
           p[5] == ':' && is_digit(p[6]) && is_digit(p[7]) && p[8] == ':';
}

// check_colon_list past its commonest texts.
bool check_colon_list_rest(StrView view, bool short_form);

// A list of ':'-separated integers, each with optional blanks around it and
// inside the field range; at least two. The long form (hit samples, edge-set
// entries) stops looking after the fourth integer followed by ':', the short
// form (slider hit samples) after the second; the rest is free text (a file
// name). The empty view passes. The commonest texts pass inline, without a
// call.
ZEMBRA_INLINE bool check_colon_list(StrView view, bool short_form) {
    if (view.size == 0) return true;
    const char* p = view.data;
    if (view.size == 3 && is_digit(p[0]) && p[1] == ':' && is_digit(p[2])) return true;
    if (view.size >= 8 && is_four_digit_list(p)) return true;
    if (view.size >= 9 && is_two_digit_volume_list(p)) return true;
    return check_colon_list_rest(view, short_form);
}

ZEMBRA_NAMESPACE_END
