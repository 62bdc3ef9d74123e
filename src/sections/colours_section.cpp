// The [Colours] reader: key-value lines whose value is "red,green,blue".
// Only "Combo1" to "Combo8" are kept, in line order; any line whose value is
// not a colour is counted, whatever its key.
#include "../format/int_scan.h"
#include "../base/line_scan.h"
#include "../fields/int_fields.h"
#include "key_value_lines.h"
#include "section_handlers.h"
#include "section_readers.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

// One component in [p, e): blanks, an integer 0..255, blanks.
ZEMBRA_INLINE bool read_colour_component(const char* p, const char* e, uint32_t* out) {
    if (p == e) return false;
    const char* digits = skip_blanks(p, e);
    int64_t v;
    const char* after = scan_int64(digits, e, &v);
    if (after == digits || !in_field_range(v) || skip_blanks(after, e) != e) return false;
    if (v < 0 || v > 255) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

// Three components; a fourth is allowed and not read, a fifth is not.
OptionalColour parse_colour(StrView value) {
    const char* p = value.data;
    const char* const end = value.data + value.size;
    uint32_t rgb[3];
    for (size_t i = 0; i < 3; ++i) {
        const char* e = find_byte(p, end, ',');
        if (!read_colour_component(p, e, &rgb[i])) return {0, false};
        if (i < 2) {
            if (e == end) return {0, false};
            p = e + 1;
        } else if (e != end && e + 1 < end && find_byte(e + 1, end, ',') != end) {
            return {0, false};
        }
    }
    return {(rgb[0] << 16) | (rgb[1] << 8) | rgb[2], true};
}

void parse_colour_line(Beatmap* out, uint64_t* colour_count, StrView line) {
    const char* end = line.data + line.size;
    if (line.size >= 2) end = find_bytes(line.data, end, "//", 2);
    const char* colon = find_byte(line.data, end, ':');
    if (colon == end) {
        ++out->RejectedLines;
        return;
    }
    const OptionalColour colour = parse_colour(trim_spaces_and_tabs(colon + 1, end));
    if (!colour.present) {
        ++out->RejectedLines;
        return;
    }
    const StrView key = trim_spaces_and_tabs(line.data, colon);
    if (key.size < 5 || !equals_text({key.data, 5}, "Combo")) return;
    // The number only tells a combo colour from another colour: colours keep
    // their line order, and a number met twice gives two elements.
    const OptionalInt32 n = parse_int_field({key.data + 5, key.size - 5});
    if (!n.present || n.value < 1 || n.value > 8) return;
    if (*colour_count >= out->ComboColours.count) {
        ++out->RejectedLines;  // a colour that no longer fits is refused
        return;
    }
    out->ComboColours.items[(*colour_count)++] = colour.value;
}

const char* read_colours_section(const char* begin, const char* end, Beatmap* out,
                                 ParseState* state) {
    uint64_t* colour_count = &state->ColourCount;
    return read_key_value_section(begin, end, out, [colour_count](Beatmap* o, StrView line) {
        parse_colour_line(o, colour_count, line);
    });
}

ZEMBRA_NAMESPACE_END
