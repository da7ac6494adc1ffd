// Processor level from CPUID, with AVX and FMA reported only when the
// operating system has enabled the AVX register state (XGETBV).
#include <cpuid.h>

#include "facesdk/kernels/kernels.h"

namespace vexa {
namespace {

bool osSavesAvxState(unsigned ecx1) {
    if (!(ecx1 & (1u << 27))) return false;  // OSXSAVE
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (eax & 0x6u) == 0x6u;  // XMM and YMM state
}

}  // namespace

int32_t ProbeProcessorLevel() {
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    unsigned a = 0, b = 0, c = 0, d = 0;
    unsigned ecx1 = 0, edx1 = 0, ebx7 = 0;
    if (maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        ecx1 = c;
        edx1 = d;
    }
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        ebx7 = b;
    }
    const bool avxState = osSavesAvxState(ecx1);
    if (avxState && ((ebx7 & (1u << 28)) || (ecx1 & (1u << 12)))) return kLevelFma;
    if (avxState && (ecx1 & (1u << 28))) return kLevelAvx;
    const bool sse = (edx1 & (1u << 25)) && (edx1 & (1u << 26)) && (ecx1 & 1u) && (ecx1 & (1u << 19)) &&
                     (ecx1 & (1u << 20));
    return sse ? kLevelSse : kLevelPortable;
}

}  // namespace vexa
