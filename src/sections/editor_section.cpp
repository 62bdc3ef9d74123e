// The [Editor] reader: "VelocityPresets" is matched here, ahead of the key
// table, because it fills an array against the caller's capacity.
#include <cmath>

#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "key_tables.h"
#include "key_value_lines.h"
#include "section_handlers.h"
#include "section_readers.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr double kEditorNumberLimit = 2147483647.0;

// A finite number within +-2147483647 that fills [p, end) but for trailing
// spaces and tabs; scan_double must succeed at p itself.
ZEMBRA_INLINE bool read_editor_number(const char* p, const char* end, double* out) {
    if (p == end) return false;
    double v;
    const char* after = scan_double(p, end, &v);
    if (after == p || !std::isfinite(v) || !only_spaces_and_tabs(after, end)) return false;
    if (v < -kEditorNumberLimit || v > kEditorNumberLimit) return false;
    *out = v;
    return true;
}

// Spacing and zoom are never negative: -0 and negatives are stored as +0.
ZEMBRA_INLINE bool parse_editor_distance(StrView value, double* member) {
    double v;
    if (!read_editor_number(value.data, value.data + value.size, &v)) return false;
    *member = v > 0.0 ? v : 0.0;
    return true;
}

}  // namespace

bool parse_distance_spacing(Beatmap* out, StrView value) {
    return parse_editor_distance(value, &out->DistanceSpacing);
}

bool parse_timeline_zoom(Beatmap* out, StrView value) {
    return parse_editor_distance(value, &out->TimelineZoom);
}

bool parse_beat_divisor(Beatmap* out, StrView value) {
    const OptionalInt32 v = parse_int_field(value);
    if (!v.present) return false;
    out->BeatDivisor = v.value < 1 ? 1 : (v.value > 64 ? 64 : v.value);
    return true;
}

// Items that are empty or not a number are passed over silently; negative
// values are kept. The list is written from element 0 on every accepted
// line. Calls visit(value) for every valid item of a preset list, in order.
template <typename Visit>
void for_each_velocity_preset(StrView value, Visit&& visit) {
    const char* p = value.data;
    const char* const end = value.data + value.size;
    while (p < end) {
        const char* item_end = find_byte(p, end, ',');
        const StrView item = trim_space({p, static_cast<uint64_t>(item_end - p)});
        p = item_end == end ? end : item_end + 1;
        double v;
        if (read_editor_number(item.data, item.data + item.size, &v)) visit(v);
    }
}

// A list that does not fit is refused before anything is written: writing
// it up to the capacity would leave the earlier line's count in front of a
// mix of the two lines' values.
bool parse_velocity_presets(Beatmap* out, uint64_t* preset_count, StrView value) {
    uint64_t needed = 0;
    for_each_velocity_preset(value, [&](double) { ++needed; });
    if (needed > out->VelocityPresets.count) return false;
    uint64_t count = 0;
    for_each_velocity_preset(value, [&](double v) { out->VelocityPresets.items[count++] = v; });
    *preset_count = count;
    return true;
}

const char* read_editor_section(const char* begin, const char* end, Beatmap* out,
                                ParseState* state) {
    return read_keys_and_own_key(begin, end, out, kEditorKeys, "VelocityPresets", [&](StrView v) {
        state->PresetsSeen = 1;
        if (!parse_velocity_presets(out, &state->PresetCount, v)) ++out->RejectedLines;
    });
}

ZEMBRA_NAMESPACE_END
