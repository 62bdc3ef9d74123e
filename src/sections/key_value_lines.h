// Key-value lines: "key: value", split at the first ':', both sides trimmed
// of Unicode white space, the key looked up in a section's key table and
// the value handed to the key's handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../base/line_scan.h"
#include "../fields/int_fields.h"
#include "key_tables.h"
#include "zembra_engine.h"

ZEMBRA_NAMESPACE_BEGIN

// Only spaces and tabs in [p, end): what may follow a number at the end of
// a key's value.
ZEMBRA_INLINE bool only_spaces_and_tabs(const char* p, const char* end) {
    while (p < end && is_trailing_blank(*p)) ++p;
    return p == end;
}

// [p, e) without spaces and tabs at either end; the front is cut first, so
// a range of blanks alone becomes an empty view at e.
ZEMBRA_INLINE StrView trim_spaces_and_tabs(const char* p, const char* e) {
    while (p < e && is_trailing_blank(*p)) ++p;
    while (e > p && is_trailing_blank(e[-1])) --e;
    return {p, static_cast<uint64_t>(e - p)};
}

// The view equals the text literal byte for byte.
template <size_t N>
ZEMBRA_INLINE bool equals_text(StrView view, const char (&text)[N]) {
    if (view.size != N - 1) return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (view.data[i] != text[i]) return false;
    }
    return true;
}

// The view without the Unicode White_Space characters (in UTF-8) at either
// end. The front is trimmed first, so a view of white space alone becomes an
// empty view at its own end.
StrView trim_space(StrView view);

struct KeyValueLine {
    StrView key;    // before the first ':', trimmed
    StrView value;  // after it up to the line end, trimmed
    bool has_colon;
};

// Splits a line at its first ':' (vector search); has_colon is false for a
// line without one, and then key and value are unset.
KeyValueLine split_key_line(StrView line);

// Looks the key up and runs its handler; an unknown key is passed over, a
// refused value adds one to RejectedLines.
template <size_t N>
ZEMBRA_INLINE void apply_key_value(Beatmap* out, const KeyTable<KeyHandler, N>& table,
                                   StrView key, StrView value) {
    const KeyEntry<KeyHandler>* entry = lookup_key(table, key);
    if (entry == nullptr) return;
    if (!entry->handler(out, value)) ++out->RejectedLines;
}

// One line of a key-value section; a line without ':' is passed over.
template <size_t N>
ZEMBRA_INLINE void dispatch_key_line(Beatmap* out, const KeyTable<KeyHandler, N>& table,
                                     StrView line) {
    const KeyValueLine kv = split_key_line(line);
    if (kv.has_colon) apply_key_value(out, table, kv.key, kv.value);
}

// The section line walk; every line that is not empty, blank, a comment or a
// section header goes to handle(out, line) with its leading blanks and
// without its terminator. Returns the next section header line, or end.
template <typename LineHandler>
ZEMBRA_INLINE const char* read_key_value_section(const char* begin, const char* end, Beatmap* out,
                                                 LineHandler&& handle) {
    return walk_section_lines(begin, end, [&](const char* line, const char* eol) {
        handle(out, StrView{line, static_cast<uint64_t>(eol - line)});
    });
}

// A key-value section whose table leaves one key, `own_key`, to the
// section reader: that key's value goes to take_own(value), every other
// line to the table.
template <size_t N, size_t K, typename OwnKey>
ZEMBRA_INLINE const char* read_keys_and_own_key(const char* begin, const char* end, Beatmap* out,
                                                const KeyTable<KeyHandler, N>& table,
                                                const char (&own_key)[K], OwnKey&& take_own) {
    return walk_section_lines(begin, end, [&](const char* line, const char* eol) {
        const KeyValueLine kv = split_key_line({line, static_cast<uint64_t>(eol - line)});
        if (!kv.has_colon) return;
        if (equals_text(kv.key, own_key)) {
            take_own(kv.value);
            return;
        }
        apply_key_value(out, table, kv.key, kv.value);
    });
}

// A plain 32-bit number, or the OR of one or more names of the table
// separated by ','. Absent for anything else. The value comes trimmed
// (split_key_line): line blanks are passed over only around the commas.
template <size_t N>
OptionalInt32 read_named_value(StrView value, const NameTable<N>& names);

// The name lists live in one place; these are the only instances.
extern template OptionalInt32 read_named_value(StrView, const NameTable<4>&);

ZEMBRA_NAMESPACE_END
