// Prints doubles and floats with their bits and their std::to_chars form,
// the form zembra-dump's JSON uses, for the C# number check to reproduce:
//
//   d HEXBITS TEXT
//   f HEXBITS TEXT
//
// The values: every power of two and of ten in range with its neighbours
// one unit in the last place away (where the shortest digits and the
// fixed/scientific choice change), short decimals of every magnitude (what
// files hold), integers around 2^24 and 2^53 (where whole numbers stop being
// exact), and bit patterns drawn at random (subnormals included).
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

uint64_t next_random(uint64_t& state) {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

template <typename F, typename Bits>
void print(F v) {
    if (!std::isfinite(v)) return;
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    std::printf("%c %0*" PRIx64 " %.*s\n", sizeof(F) == 8 ? 'd' : 'f', static_cast<int>(2 * sizeof bits),
                static_cast<uint64_t>(bits), static_cast<int>(end - text), text);
}

void print_double(double v) {
    print<double, uint64_t>(v);
    print<double, uint64_t>(-v);
}

void print_float(float v) {
    print<float, uint32_t>(v);
    print<float, uint32_t>(-v);
}

template <typename F>
void with_neighbours(F v, void (*out)(F)) {
    out(v);
    out(std::nextafter(v, F(0)));
    out(std::nextafter(v, std::numeric_limits<F>::infinity()));
}

}  // namespace

int main() {
    print_double(0.0);
    print_float(0.0f);
    for (int e = -1074; e <= 1023; ++e) with_neighbours(std::ldexp(1.0, e), print_double);
    for (int e = -149; e <= 127; ++e) with_neighbours(std::ldexp(1.0f, e), print_float);
    for (int e = -323; e <= 308; ++e) {
        const std::string power = "1e" + std::to_string(e);
        with_neighbours(std::strtod(power.c_str(), nullptr), print_double);
        if (e >= -45 && e <= 38) with_neighbours(std::strtof(power.c_str(), nullptr), print_float);
    }
    with_neighbours(std::numeric_limits<double>::max(), print_double);
    with_neighbours(std::numeric_limits<float>::max(), print_float);
    for (int64_t i = -3; i <= 3; ++i) {
        print_double(static_cast<double>((int64_t{1} << 53) + 2 * i));
        print_float(static_cast<float>((int64_t{1} << 24) + 2 * i));
    }

    uint64_t state = 20240601;
    for (int i = 0; i < 20000; ++i) {
        // A decimal of 1 to 17 digits with its point anywhere from 10^-30 to 10^30.
        const uint64_t r = next_random(state);
        const int digits = 1 + static_cast<int>(r % 17);
        uint64_t mantissa = next_random(state) % 100000000000000000ull;
        uint64_t limit = 1;
        for (int k = 0; k < digits; ++k) limit *= 10;
        mantissa %= limit;
        const int exponent = static_cast<int>((r >> 8) % 61) - 30;
        const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
        print_double(std::strtod(text.c_str(), nullptr));
        print_float(std::strtof(text.c_str(), nullptr));
    }
    for (int i = 0; i < 20000; ++i) {
        const uint64_t r = next_random(state);
        double d;
        std::memcpy(&d, &r, sizeof d);
        print<double, uint64_t>(d);
        const uint32_t r32 = static_cast<uint32_t>(r >> 32);
        float f;
        std::memcpy(&f, &r32, sizeof f);
        print<float, uint32_t>(f);
    }
    return 0;
}
