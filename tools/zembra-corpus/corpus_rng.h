// The corpus generator's random numbers: splitmix64 to spread a seed,
// xoshiro256** for the stream, and range reductions written out here.
//
// Every step is plain 64-bit integer arithmetic, so a given seed yields the
// same numbers, and so the same files, on every compiler and platform. The
// standard library's engines are fixed, but its distributions are not: each
// library maps raw numbers to ranges its own way, which is why none is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zembra_tools {

// One step of splitmix64: the state advances by the golden-ratio increment
// and the output is a strong mix of it.
inline uint64_t splitmix64(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

class CorpusRng {
public:
    explicit CorpusRng(uint64_t seed) {
        uint64_t s = seed;
        for (uint64_t& word : state_) word = splitmix64(&s);
    }

    // xoshiro256**.
    uint64_t next() {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, n) for 0 < n < 2^32: the top 32 bits scaled by n
    // (multiply-shift; the bias is below n / 2^32 and the same everywhere).
    uint32_t below(uint32_t n) {
        return static_cast<uint32_t>(((next() >> 32) * uint64_t{n}) >> 32);
    }

    // Uniform in [lo, hi], lo <= hi.
    int32_t range(int32_t lo, int32_t hi) {
        const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1);
        return static_cast<int32_t>(static_cast<int64_t>(lo) + below(span));
    }

    // True with the given chance in percent.
    bool percent(uint32_t chance) { return below(100) < chance; }

    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<uint32_t>(N))];
    }

private:
    static uint64_t rotl(uint64_t x, int32_t k) { return (x << k) | (x >> (64 - k)); }

    uint64_t state_[4];
};

}  // namespace zembra_tools
