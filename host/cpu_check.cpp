// Whether this processor and operating system run the AVX2 engine library.
// Compiled for plain x86-64, like the whole helper, so that asking never
// executes an instruction the processor may lack.
#include <cstdlib>
#include <cstring>

#include "zembra_host.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(_M_X64)
// XCR0: which register states the operating system saves on a context
// switch. Written as the instruction itself, since the intrinsic needs the
// XSAVE target option; CPUID has said OSXSAVE before it runs.
unsigned long long read_xcr0() {
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

bool processor_runs_avx2_library() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, eax, ebx, ecx, edx);
    const bool fma = (ecx & (1u << 12)) != 0;
    const bool popcnt = (ecx & (1u << 23)) != 0;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    if (!(fma && popcnt && osxsave && avx)) return false;
    // Bits 1 and 2: SSE and AVX (YMM) state.
    if ((read_xcr0() & 0x6) != 0x6) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool bmi1 = (ebx & (1u << 3)) != 0;
    const bool avx2 = (ebx & (1u << 5)) != 0;
    const bool bmi2 = (ebx & (1u << 8)) != 0;
    if (!(bmi1 && avx2 && bmi2)) return false;
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000001u) return false;
    __cpuid(0x80000001u, eax, ebx, ecx, edx);
    const bool lzcnt = (ecx & (1u << 5)) != 0;
    return lzcnt;
}
#else
bool processor_runs_avx2_library() { return false; }
#endif

}  // namespace

extern "C" int zembra_cpu_supports_avx2(void) {
    const char* assume = std::getenv("ZEMBRA_ASSUME_NO_AVX2");
    if (assume != nullptr && std::strcmp(assume, "1") == 0) return 0;
    return processor_runs_avx2_library() ? 1 : 0;
}
