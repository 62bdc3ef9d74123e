// Compile-time open-addressing tables keyed by text.
//
// Every lookup table of the engine (section headers, the keys of each
// key-value section, the [Events] types, enumeration names) has one shape:
// entries in a fixed order, each with its 32-bit FNV-1a hash, placed into a
// power-of-two slot array by linear probing. The slots are computed here from
// the entry list by code that runs only in the compiler (consteval), never
// typed in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine_config.h"

ZEMBRA_NAMESPACE_BEGIN

// 32-bit FNV-1a over bytes taken as unsigned.
constexpr uint32_t fnv1a(const char* p, size_t n) {
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

// Slot array for entries with the given hashes: a slot holds 0 when empty,
// else the 1-based number of the entry living there. Each entry takes the
// first free slot at or after hash mod S, in entry order.
template <size_t S, size_t N>
consteval std::array<uint64_t, S> place_in_slots(const std::array<uint32_t, N>& hashes) {
    static_assert((S & (S - 1)) == 0, "slot count must be a power of two");
    static_assert(N < S, "a table needs at least one empty slot to end a probe");
    std::array<uint64_t, S> slots{};
    for (size_t i = 0; i < N; ++i) {
        size_t s = hashes[i] & (S - 1);
        while (slots[s] != 0) s = (s + 1) & (S - 1);
        slots[s] = i + 1;
    }
    return slots;
}

// Smallest power of two that is at least 2n.
consteval size_t slots_for(size_t n) {
    size_t s = 1;
    while (s < 2 * n) s *= 2;
    return s;
}

// Probes `slots` for key[0..n): compares hash, then length, then bytes.
// Entries need members `hash`, `length` and `text`. Returns the entry's
// index, or -1 when the probe meets an empty slot.
template <typename Entry, size_t N, size_t S>
constexpr ptrdiff_t probe_slots(const std::array<Entry, N>& entries,
                                const std::array<uint64_t, S>& slots, const char* key, size_t n) {
    const uint32_t h = fnv1a(key, n);
    for (size_t s = h & (S - 1);; s = (s + 1) & (S - 1)) {
        const uint64_t slot = slots[s];
        if (slot == 0) return -1;
        const Entry& e = entries[static_cast<size_t>(slot - 1)];
        if (e.hash != h || e.length != n) continue;
        size_t i = 0;
        while (i < n && e.text[i] == key[i]) ++i;
        if (i == n) return static_cast<ptrdiff_t>(slot - 1);
    }
}

ZEMBRA_NAMESPACE_END
