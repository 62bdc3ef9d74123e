// The vector constants handed to the hit-object readers: their bytes are
// loaded as vectors, so the layout is part of the readers' contract.
#include <gtest/gtest.h>

#include <cstring>

#include "base/parse_state.h"

namespace zembra {
namespace {

TEST(ScanConstants, BytesAsTheReadersLoadThem) {
    ScanConstants c;
    std::memset(&c, 0xEE, sizeof c);
    fill_scan_constants(&c);
    const auto* b = reinterpret_cast<const unsigned char*>(&c);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(b[i], ',') << i;
        EXPECT_EQ(b[32 + i], ':') << i;
        EXPECT_EQ(b[64 + i], '|') << i;
        EXPECT_EQ(b[96 + i], '0') << i;
    }
    // Byte pairs (10, 1) x 4 for the digit-pair multiply-add, then zeros.
    const unsigned char bytes[16] = {10, 1, 10, 1, 10, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // 16-bit little-endian (100, 1) x 2 for the pair-of-pairs step, then zeros.
    const unsigned char words[16] = {100, 0, 1, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b + 128, bytes, 16), 0);
    EXPECT_EQ(std::memcmp(b + 144, words, 16), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&c) % 32, 0u) << "aligned for 32-byte loads";
}

}  // namespace
}  // namespace zembra
