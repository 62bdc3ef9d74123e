// Runs one section reader over a text that ends at the edge of readable
// memory, on a sentinel-filled Beatmap, and keeps both alive so that the
// text members can be checked against the input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "support/beatmap_fixture.h"
#include "support/guarded_buffer.h"

namespace zembra_test {

// A value whose every byte is the fixture's sentinel: what a member holds
// when nothing wrote it.
template <typename T>
T sentinel_value() {
    T v;
    std::memset(static_cast<void*>(&v), kSentinelByte, sizeof v);
    return v;
}

class SectionRun {
public:
    // read(begin, end, Beatmap*) -> stop position. The record's
    // FormatVersion is set to `version` before the reader runs.
    template <typename Reader>
    SectionRun(std::string_view text, Reader&& read, const Capacities& caps = {},
               int32_t version = 14)
        : input(text), fixture(caps) {
        fixture.map.FormatVersion = version;
        stop = read(input.data(), input.end(), &fixture.map);
    }

    zembra::Beatmap& map() { return fixture.map; }

    // The text of a view that must lie inside the input.
    std::string text(zembra::StrView v) const {
        EXPECT_TRUE(v.data >= input.data() && v.data + v.size <= input.end())
            << "view outside the input";
        return std::string(v.data, v.size);
    }

    // Offset of a view's first byte in the input.
    ptrdiff_t offset(zembra::StrView v) const { return v.data - input.data(); }

    ptrdiff_t stop_offset() const { return stop - input.data(); }

    GuardedBuffer input;
    BeatmapFixture fixture;
    const char* stop = nullptr;
};

}  // namespace zembra_test
