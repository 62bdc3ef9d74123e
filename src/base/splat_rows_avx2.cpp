// The rows of byte_blocks_avx2.h's splat table: row b is 32 bytes of value
// b. Defined here, apart from every user, so that the compiler loads them
// rather than rebuilding them from immediates.
#include "byte_blocks_avx2.h"

ZEMBRA_NAMESPACE_BEGIN

namespace {

consteval SplatRows make_splat_rows() {
    SplatRows rows{};
    for (unsigned b = 0; b < 256; ++b) {
        for (uint8_t& x : rows.row[b].bytes) x = static_cast<uint8_t>(b);
    }
    return rows;
}

}  // namespace

const SplatRows kSplatRows = make_splat_rows();

ZEMBRA_NAMESPACE_END
