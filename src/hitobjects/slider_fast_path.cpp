#include "slider_fast_path.h"

#if ZEMBRA_FAST_PATHS

#include "decimal_gather_avx2.h"

ZEMBRA_NAMESPACE_BEGIN

const char* decode_slider_length(const char* comma, const char* line_end, const char* input_end,
                                 double* out) {
    constexpr uint64_t kTwoPow53 = uint64_t{1} << 53;
    constexpr double kLengthBound = 131072.0;
    const char* first = comma + 1;
    const ptrdiff_t available = line_end - first;
    if (available <= 0) return nullptr;

    // The 32 bytes after the comma, zero past input_end, with zeros behind
    // them so that the word reads below stay inside this block.
    const __m256i v = load_block(first, input_end);
    alignas(32) char window[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(window), v);
    _mm256_store_si256(reinterpret_cast<__m256i*>(window + 32), _mm256_setzero_si256());
    // Past the line end every byte counts as a non-digit; with no non-digit
    // at all the number runs past the window and is declined below.
    const uint32_t m = non_digit_mask(v) | ~low_bits32(available);

    const uint32_t ni = _tzcnt_u32(m);
    if (ni < 1 || ni > 8) return nullptr;
    uint32_t nf = 0;
    uint32_t after = ni;
    if (static_cast<ptrdiff_t>(ni) < available && window[ni] == '.') {
        nf = _tzcnt_u32(m >> (ni + 1));
        if (nf > 13 || ni + nf > 18) return nullptr;
        after = ni + 1 + nf;
    }
    // An exponent belongs to the number: the general reader takes over.
    if (static_cast<ptrdiff_t>(after) < available && (window[after] == 'e' || window[after] == 'E')) {
        return nullptr;
    }
    const uint64_t mantissa = decimal_mantissa(load_u64(window), load_u64(window + ni + 1),
                                               load_u64(window + ni + 9), ni, nf);
    if (mantissa > kTwoPow53) return nullptr;
    // Both operands are exact doubles: the one division rounds correctly.
    const double value = static_cast<double>(mantissa) / kPow10Double[nf];
    if (!(value <= kLengthBound)) return nullptr;
    *out = value;
    return skip_blanks(first + after, line_end);
}

ZEMBRA_NAMESPACE_END

#endif  // ZEMBRA_FAST_PATHS
