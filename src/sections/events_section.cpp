// The [Events] reader: background, video and break lines are taken; every
// other line that is not blank or a comment is counted as skipped.
#include <cmath>

#include "../base/line_scan.h"
#include "../fields/decimal_fields.h"
#include "../fields/int_fields.h"
#include "key_tables.h"
#include "key_value_lines.h"
#include "section_handlers.h"
#include "section_readers.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

constexpr double kBreakTimeLimit = 2147483647.0;

// A break time: scan_double at p, magnitude at most 2147483647 (so never
// NaN or infinite). Returns p on failure.
ZEMBRA_INLINE const char* read_break_time(const char* p, const char* end, double* out) {
    const char* after = scan_double(p, end, out);
    if (after == p || !(std::fabs(*out) <= kBreakTimeLimit)) return p;
    return after;
}

}  // namespace

OptionalStrView read_event_file_name(const char* params, const char* line_end) {
    const char* start_end = find_byte(params, line_end, ',');
    if (start_end == line_end) return {{line_end, 0}, false};
    const char* field = start_end + 1;
    // A field of blanks alone leaves an empty view at the field's end.
    StrView name = trim_spaces_and_tabs(field, find_byte(field, line_end, ','));
    if (name.size >= 2 && name.data[0] == '"' && name.data[name.size - 1] == '"') {
        name = {name.data + 1, name.size - 2};
    }
    return {name, true};
}

void parse_background_event(Beatmap* out, uint64_t*, const char* params, const char* line_end,
                            int32_t) {
    const OptionalStrView name = read_event_file_name(params, line_end);
    if (name.present) out->BackgroundFilename = name.value;
}

void parse_video_event(Beatmap* out, uint64_t*, const char* params, const char* line_end,
                       int32_t) {
    const OptionalStrView name = read_event_file_name(params, line_end);
    if (name.present) out->VideoFilename = name.value;
}

// "start,end" with blanks around either; nothing may follow the end. A break
// that ends before it starts becomes empty. A valid break that no longer
// fits the caller's array is refused like an invalid one.
void parse_break_event(Beatmap* out, uint64_t* break_count, const char* params,
                       const char* line_end, int32_t time_offset) {
    double start;
    double finish;
    const char* p = skip_blanks(params, line_end);
    const char* after = read_break_time(p, line_end, &start);
    bool ok = after != p;
    if (ok) {
        p = skip_blanks(after, line_end);
        ok = p < line_end && *p == ',';
    }
    if (ok) {
        p = skip_blanks(p + 1, line_end);
        after = read_break_time(p, line_end, &finish);
        ok = after != p && skip_blanks(after, line_end) == line_end;
    }
    if (!ok || *break_count >= out->Breaks.count) {
        ++out->RejectedLines;
        return;
    }
    const double offset = static_cast<double>(time_offset);
    const double start_time = offset + start;
    const double end_time = offset + finish;
    out->Breaks.items[*break_count] = {start_time, end_time > start_time ? end_time : start_time};
    ++*break_count;
}

void dispatch_event_line(Beatmap* out, uint64_t* break_count, const char* line, uint64_t length,
                         int32_t time_offset) {
    const char* const line_end = line + length;
    const char* comma = find_byte(line, line_end, ',');
    const KeyEntry<EventHandler>* entry =
        comma == line_end
            ? nullptr
            : lookup_key(kEventTypes, {line, static_cast<uint64_t>(comma - line)});
    if (entry == nullptr) {
        ++out->SkippedEventLines;
        return;
    }
    entry->handler(out, break_count, comma + 1, line_end, time_offset);
}

const char* read_events_section(const char* begin, const char* end, Beatmap* out,
                                ParseState* state) {
    return walk_section_lines(begin, end, [&](const char* line, const char* eol) {
        // Indented lines nest under an earlier event; none of them is taken.
        if (*line == ' ' || *line == '_') {
            ++out->SkippedEventLines;
            return;
        }
        dispatch_event_line(out, &state->BreakCount, line, static_cast<uint64_t>(eol - line),
                            state->TimeOffset);
    });
}

ZEMBRA_NAMESPACE_END
