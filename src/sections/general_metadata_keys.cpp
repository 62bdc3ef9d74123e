// The [General] and [Metadata] readers and the [General] handlers that are
// more than a plain text, integer or flag member (those are the templates of
// section_handlers.h).
#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "key_tables.h"
#include "key_value_lines.h"
#include "section_handlers.h"
#include "section_readers.h"

ZEMBRA_NAMESPACE_BEGIN

// Files of versions before 5 were timed 24 ms early; -1 means "no preview"
// and is never shifted. The sum wraps in 32 bits.
bool parse_preview_time(Beatmap* out, StrView value) {
    const OptionalInt32 v = parse_int_field(value);
    if (!v.present) return false;
    out->PreviewTime = out->FormatVersion < 5 && v.value != -1
                           ? static_cast<int32_t>(static_cast<uint32_t>(v.value) + 24u)
                           : v.value;
    return true;
}

// Any number, name, or OR of names is kept, also outside 0..3.
bool parse_countdown(Beatmap* out, StrView value) {
    const OptionalInt32 v = read_named_value(value, kCountdownNames);
    if (!v.present) return false;
    out->Countdown = v.value;
    return true;
}

// One name or number, 0..3; the comma test rules out an OR of names.
bool parse_sample_set(Beatmap* out, StrView value) {
    const char* end = value.data + value.size;
    if (find_byte(value.data, end, ',') != end) return false;
    const OptionalInt32 v = read_named_value(value, kSampleSetNames);
    if (!v.present || v.value < 0 || v.value > 3) return false;
    out->SampleSet = v.value;
    return true;
}

// Read as a float (so 0.7 keeps float precision) and widened; no clamp.
bool parse_stack_leniency(Beatmap* out, StrView value) {
    if (value.size == 0) return false;
    const char* end = value.data + value.size;
    float f;
    const char* after = read_float_field(value.data, end, &f, 2147483648.0f);
    if (after == value.data || !only_spaces_and_tabs(after, end)) return false;
    out->StackLeniency = static_cast<double>(f);
    return true;
}

bool parse_mode(Beatmap* out, StrView value) {
    const OptionalInt32 v = parse_int_field(value);
    if (!v.present || v.value < 0 || v.value > 3) return false;
    out->Mode = v.value;
    return true;
}

// Judged by the first byte alone, so never refused.
bool parse_use_skin_sprites(Beatmap* out, StrView value) {
    out->UseSkinSprites = value.size != 0 && value.data[0] == '1' ? 1 : 0;
    return true;
}

const char* read_general_section(const char* begin, const char* end, Beatmap* out, ParseState*) {
    return read_key_value_section(begin, end, out, [](Beatmap* o, StrView line) {
        dispatch_key_line(o, kGeneralKeys, line);
    });
}

const char* read_metadata_section(const char* begin, const char* end, Beatmap* out,
                                  ParseState*) {
    return read_key_value_section(begin, end, out, [](Beatmap* o, StrView line) {
        dispatch_key_line(o, kMetadataKeys, line);
    });
}

ZEMBRA_NAMESPACE_END
