// The handlers behind the key tables and the [Events] type table, and the
// value readers the section readers share. A key handler receives the value
// after trim_space and returns true when it wrote its member, false when it
// refused the value and wrote nothing (the caller then counts the line).
#pragma once

#include <cstdint>

#include "../base/parse_state.h"
#include "../fields/int_fields.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

using KeyHandler = bool (*)(Beatmap* out, StrView value);

// An [Events] handler gets the bytes after the line's first ',' up to the
// line end; it counts its own refusals.
using EventHandler = void (*)(Beatmap* out, uint64_t* break_count, const char* params,
                              const char* line_end, int32_t time_offset);

struct OptionalDouble {
    double value;
    bool present;
};

struct OptionalStrView {
    StrView value;
    bool present;
};

struct OptionalColour {
    ComboColour value;
    bool present;
};

// ---- Families of plain keys, one instance per member. ----

// Text members keep the value view as it stands (also when empty).
template <StrView Beatmap::*Member>
bool parse_text_key(Beatmap* out, StrView value) {
    out->*Member = value;
    return true;
}

// Any integer parse_int_field yields, in an int32_t member or, widened
// with its sign, in an int64_t one (the ids).
template <auto Member>
bool parse_int_key(Beatmap* out, StrView value) {
    const OptionalInt32 v = parse_int_field(value);
    if (!v.present) return false;
    out->*Member = v.value;
    return true;
}

// Any integer parse_int_field yields; the flag is 1 for exactly 1.
template <uint8_t Beatmap::*Member>
bool parse_flag_key(Beatmap* out, StrView value) {
    const OptionalInt32 v = parse_int_field(value);
    if (!v.present) return false;
    out->*Member = v.value == 1 ? 1 : 0;
    return true;
}

// ---- [General] ----
bool parse_preview_time(Beatmap* out, StrView value);
bool parse_countdown(Beatmap* out, StrView value);
bool parse_sample_set(Beatmap* out, StrView value);
bool parse_stack_leniency(Beatmap* out, StrView value);
bool parse_mode(Beatmap* out, StrView value);
bool parse_use_skin_sprites(Beatmap* out, StrView value);

// ---- [Editor] ----
bool parse_distance_spacing(Beatmap* out, StrView value);
bool parse_timeline_zoom(Beatmap* out, StrView value);
bool parse_beat_divisor(Beatmap* out, StrView value);
// Replaces the preset list from its first element. False when a valid item
// meets a full array: preset_count then keeps its earlier value.
bool parse_velocity_presets(Beatmap* out, uint64_t* preset_count, StrView value);

// ---- [Difficulty] ----
bool parse_hp_drain_rate(Beatmap* out, StrView value);
bool parse_circle_size(Beatmap* out, StrView value);
bool parse_overall_difficulty(Beatmap* out, StrView value);
bool parse_slider_multiplier(Beatmap* out, StrView value);
bool parse_slider_tick_rate(Beatmap* out, StrView value);
// A float key clamped to 0..10; the driver writes it at the end of the call.
OptionalDouble read_approach_rate(StrView value);

// ---- [Events] ----
void parse_background_event(Beatmap* out, uint64_t* break_count, const char* params,
                            const char* line_end, int32_t time_offset);
void parse_video_event(Beatmap* out, uint64_t* break_count, const char* params,
                       const char* line_end, int32_t time_offset);
void parse_break_event(Beatmap* out, uint64_t* break_count, const char* params,
                       const char* line_end, int32_t time_offset);
// The second field of a background or video line, blanks and one pair of
// enclosing quotes removed; absent when the line has no second field.
OptionalStrView read_event_file_name(const char* params, const char* line_end);
void dispatch_event_line(Beatmap* out, uint64_t* break_count, const char* line,
                         uint64_t length, int32_t time_offset);

// ---- [Colours] ----
void parse_colour_line(Beatmap* out, uint64_t* colour_count, StrView line);
OptionalColour parse_colour(StrView value);

ZEMBRA_NAMESPACE_END
