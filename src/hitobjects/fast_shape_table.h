// FastShapeTable: how to turn the first 32 bytes of a hit-object line into
// the digit layout of its five leading columns, one entry per combination of
// column widths (x 1-3 digits, y 1-3, time 1-10, type 1-3, hit sound 1-2).
//
// Every entry is computed here from its widths by constexpr code; nothing in
// the table is typed in.
//
// Digit layout (32 bytes as eight 4-byte lanes, digit values 0-9, zeros
// elsewhere):
//   lane 0: byte 0 zero, x right-aligned in bytes 1-3
//   lane 1: y the same way
//   lane 2: type the same way
//   lanes 3, 4: hit sound; tens digit (if any) at byte 14, units digit at
//     byte 15 or byte 19, whichever half can still reach its source lane
//   lanes 5-7: time right-aligned in bytes 22-31
//
// An entry first permutes the loaded bytes in 4-byte lanes (lane numbers for
// a cross-lane dword permute: output lane i takes input lane Lanes[i]) and
// then shuffles bytes inside each 128-bit half (control byte j of a half
// names a byte of the same half, 0x80 selects zero). The low half can take
// any four input lanes, the high half any four; the generator picks the
// lanes holding x, y, type and hit sound for the low half and the time's
// lanes for the high half.
#pragma once

#include <array>
#include <cstdint>

#include "../base/engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

struct alignas(32) FastShapeEntry {
    uint32_t Lanes[8];     // dword permutation: output lane i <- input lane Lanes[i]
    uint8_t Shuffle[32];   // byte shuffle inside each half; 0x80 selects zero
};
static_assert(sizeof(FastShapeEntry) == 64);

inline constexpr uint32_t kFastShapeCount = 540;

// Table index from the positions of the first five non-digits of the line
// (p0..p3 the commas after x, y, time and type, p4 the byte after the hit
// sound). h is injective over the admissible positions and its smallest
// value is 158, so the index runs over 0..539.
consteval uint32_t fast_shape_h(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
    return 60 * p0 + 27 * p1 + 2 * p2 + p3;
}

consteval uint32_t fast_shape_index(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3,
                                    uint32_t p4) {
    return (p4 - p3) + 2 * (fast_shape_h(p0, p1, p2, p3) - 159);
}

// Positions p0..p4 of a line whose columns have the given widths.
struct FastShapePositions {
    uint32_t p[5];
};

consteval FastShapePositions fast_shape_positions(uint32_t wx, uint32_t wy, uint32_t wt,
                                                  uint32_t wtype, uint32_t whs) {
    FastShapePositions r{};
    r.p[0] = wx;
    r.p[1] = r.p[0] + 1 + wy;
    r.p[2] = r.p[1] + 1 + wt;
    r.p[3] = r.p[2] + 1 + wtype;
    r.p[4] = r.p[3] + 1 + whs;
    return r;
}

consteval uint32_t fast_shape_index_of_widths(uint32_t wx, uint32_t wy, uint32_t wt,
                                              uint32_t wtype, uint32_t whs) {
    const FastShapePositions s = fast_shape_positions(wx, wy, wt, wtype, whs);
    return fast_shape_index(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4]);
}

namespace fast_shape_detail {

// Input lanes one 128-bit half of the permuted vector takes (at most four).
struct HalfLanes {
    uint32_t lane[4] = {0, 0, 0, 0};
    uint32_t count = 0;

    consteval int slot_of(uint32_t l) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (lane[i] == l) return static_cast<int>(i);
        }
        return -1;
    }
    // Adds lane l unless present; false when the half is already full.
    consteval bool add(uint32_t l) {
        if (slot_of(l) >= 0) return true;
        if (count == 4) return false;
        lane[count++] = l;
        return true;
    }
};

// One byte move of the layout: input byte `from` to output byte `to`.
struct Move {
    uint32_t from;
    uint32_t to;
};

struct BuiltEntry {
    FastShapeEntry entry;
    bool ok;
};

consteval BuiltEntry build_entry(uint32_t wx, uint32_t wy, uint32_t wt, uint32_t wtype,
                                 uint32_t whs) {
    const FastShapePositions s = fast_shape_positions(wx, wy, wt, wtype, whs);
    Move low[12] = {};
    uint32_t n_low = 0;
    Move high[12] = {};
    uint32_t n_high = 0;

    for (uint32_t i = 0; i < wx; ++i) low[n_low++] = {i, 4 - wx + i};
    for (uint32_t i = 0; i < wy; ++i) low[n_low++] = {s.p[0] + 1 + i, 8 - wy + i};
    for (uint32_t i = 0; i < wtype; ++i) low[n_low++] = {s.p[2] + 1 + i, 12 - wtype + i};
    if (whs == 2) low[n_low++] = {s.p[3] + 1, 14};
    for (uint32_t i = 0; i < wt; ++i) high[n_high++] = {s.p[1] + 1 + i, 32 - wt + i};

    BuiltEntry r{};
    r.ok = true;
    HalfLanes lo{};
    HalfLanes hi{};
    for (uint32_t i = 0; i < n_low; ++i) r.ok = lo.add(low[i].from / 4) && r.ok;
    for (uint32_t i = 0; i < n_high; ++i) r.ok = hi.add(high[i].from / 4) && r.ok;

    // The units digit of the hit sound goes to byte 15 when the low half can
    // reach its lane, else to byte 19 in the high half.
    const uint32_t units = s.p[4] - 1;
    if (lo.add(units / 4)) {
        low[n_low++] = {units, 15};
    } else if (hi.add(units / 4)) {
        high[n_high++] = {units, 19};
    } else {
        r.ok = false;
    }

    for (uint32_t i = 0; i < 8; ++i) {
        const HalfLanes& half = i < 4 ? lo : hi;
        r.entry.Lanes[i] = (i % 4) < half.count ? half.lane[i % 4] : 0;
    }
    for (uint32_t j = 0; j < 32; ++j) r.entry.Shuffle[j] = 0x80;
    for (uint32_t i = 0; i < n_low; ++i) {
        const int slot = lo.slot_of(low[i].from / 4);
        r.entry.Shuffle[low[i].to] =
            static_cast<uint8_t>(static_cast<uint32_t>(slot) * 4 + low[i].from % 4);
    }
    for (uint32_t i = 0; i < n_high; ++i) {
        const int slot = hi.slot_of(high[i].from / 4);
        r.entry.Shuffle[high[i].to] =
            static_cast<uint8_t>(static_cast<uint32_t>(slot) * 4 + high[i].from % 4);
    }
    return r;
}

// Calls f(wx, wy, wt, wtype, whs) for each of the 540 width combinations.
template <typename F>
consteval void for_each_widths(F&& f) {
    for (uint32_t wx = 1; wx <= 3; ++wx)
        for (uint32_t wy = 1; wy <= 3; ++wy)
            for (uint32_t wt = 1; wt <= 10; ++wt)
                for (uint32_t wtype = 1; wtype <= 3; ++wtype)
                    for (uint32_t whs = 1; whs <= 2; ++whs) f(wx, wy, wt, wtype, whs);
}

consteval std::array<FastShapeEntry, kFastShapeCount> build_table() {
    std::array<FastShapeEntry, kFastShapeCount> t{};
    for_each_widths([&](uint32_t wx, uint32_t wy, uint32_t wt, uint32_t wtype,
                        uint32_t whs) consteval {
        t[fast_shape_index_of_widths(wx, wy, wt, wtype, whs)] =
            build_entry(wx, wy, wt, wtype, whs).entry;
    });
    return t;
}

// Every width combination gets an entry whose lanes fit both halves, and the
// index formula hits each of 0..539 exactly once.
consteval bool table_is_complete() {
    uint32_t hits[kFastShapeCount] = {};
    bool ok = true;
    for_each_widths([&](uint32_t wx, uint32_t wy, uint32_t wt, uint32_t wtype,
                        uint32_t whs) consteval {
        const uint32_t idx = fast_shape_index_of_widths(wx, wy, wt, wtype, whs);
        if (idx >= kFastShapeCount) {
            ok = false;
            return;
        }
        ++hits[idx];
        ok = ok && build_entry(wx, wy, wt, wtype, whs).ok;
    });
    for (uint32_t i = 0; i < kFastShapeCount; ++i) ok = ok && hits[i] == 1;
    return ok;
}

}  // namespace fast_shape_detail

inline constexpr std::array<FastShapeEntry, kFastShapeCount> FastShapeTable =
    fast_shape_detail::build_table();

static_assert(fast_shape_detail::table_is_complete(),
              "every width combination must own exactly one realisable entry");

// The comma positions p0..p3 of the width combinations, packed as four
// 16-bit lanes (p0 lowest), by h - kFastShapeLowestH; a slot no
// combination takes holds a value no packing of positions can equal. A
// line's packed positions equal the entry of its h exactly when its widths
// are admissible, so that one comparison checks all four widths.
inline constexpr uint32_t kFastShapeLowestH = 158;
inline constexpr uint32_t kFastShapeHCount = 270;

namespace fast_shape_detail {

// The comma positions of one width combination, packed as the decoder
// packs them, and their h.
struct PackedPositions {
    uint64_t packed;
    uint32_t h;
};

consteval PackedPositions packed_positions(uint32_t wx, uint32_t wy, uint32_t wt,
                                           uint32_t wtype) {
    const FastShapePositions s = fast_shape_positions(wx, wy, wt, wtype, 1);
    return PackedPositions{uint64_t{s.p[0]} | (uint64_t{s.p[1]} << 16) |
                               (uint64_t{s.p[2]} << 32) | (uint64_t{s.p[3]} << 48),
                           fast_shape_h(s.p[0], s.p[1], s.p[2], s.p[3])};
}

consteval std::array<uint64_t, kFastShapeHCount> build_positions_by_h() {
    std::array<uint64_t, kFastShapeHCount> t{};
    for (uint64_t& x : t) x = ~uint64_t{0};
    for_each_widths([&](uint32_t wx, uint32_t wy, uint32_t wt, uint32_t wtype,
                        uint32_t) consteval {
        const PackedPositions c = packed_positions(wx, wy, wt, wtype);
        t[c.h - kFastShapeLowestH] = c.packed;
    });
    return t;
}

// Every combination's h lies in the table's range, and two combinations
// with different comma positions never share a slot.
consteval bool positions_by_h_are_exact() {
    bool ok = true;
    std::array<uint64_t, kFastShapeHCount> seen{};
    for_each_widths([&](uint32_t wx, uint32_t wy, uint32_t wt, uint32_t wtype,
                        uint32_t) consteval {
        const PackedPositions c = packed_positions(wx, wy, wt, wtype);
        if (c.h < kFastShapeLowestH || c.h - kFastShapeLowestH >= kFastShapeHCount) {
            ok = false;
            return;
        }
        uint64_t& slot = seen[c.h - kFastShapeLowestH];
        ok = ok && (slot == 0 || slot == c.packed);
        slot = c.packed;
    });
    return ok;
}

}  // namespace fast_shape_detail

inline constexpr std::array<uint64_t, kFastShapeHCount> FastShapePositionsByH =
    fast_shape_detail::build_positions_by_h();

static_assert(fast_shape_detail::positions_by_h_are_exact(),
              "h must tell the comma positions of every width combination apart");

ZEMBRA_NAMESPACE_END
