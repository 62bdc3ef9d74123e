#include "key_value_lines.h"

#include "../base/int_scan.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

ZEMBRA_INLINE bool is_continuation_byte(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// Length of the White_Space character that starts at p, given n readable
// bytes of the view from p, or 0 when p does not start one. The characters:
// 09..0D and 20; C2 85 and C2 A0; E1 9A 80, E2 80 80..8A, E2 80 A8, E2 80 A9,
// E2 80 AF, E2 81 9F and E3 80 80.
ZEMBRA_INLINE size_t white_space_length(const unsigned char* p, size_t n) {
    const unsigned b0 = p[0];
    if (b0 == 0x20u || b0 - 0x09u <= 4u) return 1;
    if (b0 == 0xC2u) return n >= 2 && (p[1] == 0x85u || p[1] == 0xA0u) ? 2 : 0;
    if (b0 < 0xE1u || b0 > 0xE3u || n < 3) return 0;
    const unsigned b1 = p[1];
    const unsigned b2 = p[2];
    bool match = false;
    if (b0 == 0xE1u) {
        match = b1 == 0x9Au && b2 == 0x80u;
    } else if (b0 == 0xE2u) {
        match = (b1 == 0x80u && ((b2 >= 0x80u && b2 <= 0x8Au) || b2 == 0xA8u || b2 == 0xA9u ||
                                 b2 == 0xAFu)) ||
                (b1 == 0x81u && b2 == 0x9Fu);
    } else {
        match = b1 == 0x80u && b2 == 0x80u;
    }
    return match ? 3 : 0;
}

}  // namespace

StrView trim_space(StrView view) {
    const auto* p = reinterpret_cast<const unsigned char*>(view.data);
    size_t begin = 0;
    size_t end = static_cast<size_t>(view.size);  // the view lies in memory, so its size fits
    while (begin < end) {
        const size_t n = white_space_length(p + begin, end - begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        // The last character starts at the last byte that is not a
        // continuation byte (or at the view's first byte). Looking back more
        // than three bytes is pointless: a longer character is no white space.
        size_t start = end - 1;
        while (start > begin && start + 3 > end && is_continuation_byte(p[start])) --start;
        const size_t n = end - start;
        if (white_space_length(p + start, n) != n) break;
        end = start;
    }
    return {view.data + begin, static_cast<uint64_t>(end - begin)};
}

KeyValueLine split_key_line(StrView line) {
    const char* const end = line.data + line.size;
    const char* colon = find_byte(line.data, end, ':');
    if (colon == end) return {{line.data, 0}, {end, 0}, false};
    const StrView key{line.data, static_cast<uint64_t>(colon - line.data)};
    const StrView value{colon + 1, static_cast<uint64_t>(end - (colon + 1))};
    return {trim_space(key), trim_space(value), true};
}

template <size_t N>
OptionalInt32 read_named_value(StrView value, const NameTable<N>& names) {
    const char* p = value.data;
    const char* end = value.data + value.size;
    int64_t number;
    const char* after = scan_int64(p, end, &number);
    if (after != p && after == end) {
        if (number < INT32_MIN || number > INT32_MAX) return {0, false};
        return {static_cast<int32_t>(number), true};
    }

    int32_t result = 0;
    for (;;) {
        const char* item_end = find_byte(p, end, ',');
        const char* name_end = item_end;
        while (name_end > p && is_line_blank(name_end[-1])) --name_end;
        const NameEntry* e = lookup_name(names, {p, static_cast<uint64_t>(name_end - p)});
        if (e == nullptr) return {0, false};
        result |= e->value;
        if (item_end == end) return {result, true};
        p = item_end + 1;
        while (p < end && is_line_blank(*p)) ++p;
        if (p == end) return {0, false};
    }
}

template OptionalInt32 read_named_value(StrView, const NameTable<4>&);

ZEMBRA_NAMESPACE_END
