// SPDX-License-Identifier: MIT
// Whether the processor a read runs on has the instructions of the kernel
// sets that the build holds but the baseline lacks. Asked afresh by each
// read that can use a set, with nothing kept: no global state, no
// constructor, no lock. The question costs microseconds where a hypervisor
// traps the processor's identification (6 us measured on a KVM guest, more
// than a whole small read), so a read asks only once it has read enough for
// the answer to pay, and asks once for all the sets.
#ifndef QUOR_ASCII_IMAGE_PROCESSOR_FEATURES_H
#define QUOR_ASCII_IMAGE_PROCESSOR_FEATURES_H

#include "kernel/instruction_set.h"

#if QUOR_USE_AVX2 || QUOR_USE_AVX512
#include <cpuid.h>
#endif

namespace quor {

struct batch_kernel_features {
    bool avx2;        // AVX2, BMI1, BMI2, POPCNT; the SSE and AVX state saved
    bool avx512;      // AVX-512 F, DQ, CD, BW, VL as well; the opmask and ZMM state too
    bool avx512_vbmi; // AVX-512 as above, VBMI's byte permutes and VBMI2's compress
};

#if QUOR_USE_AVX2 || QUOR_USE_AVX512
inline batch_kernel_features find_batch_kernel_features() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) {
        return batch_kernel_features{false, false, false};
    }
    __cpuid(1, eax, ebx, ecx, edx);
    // A set whose registers the system would not save and restore (XCR0)
    // is never run.
    constexpr unsigned k_osxsave_avx = (1U << 27) | (1U << 28);
    if ((ecx & k_osxsave_avx) != k_osxsave_avx) {
        return batch_kernel_features{false, false, false};
    }
    constexpr unsigned k_popcnt = 1U << 23; // in ecx of leaf 1
    const bool popcnt = (ecx & k_popcnt) != 0;
    unsigned xcr0 = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    constexpr unsigned k_avx2 = (1U << 3) | (1U << 5) | (1U << 8);                                // BMI1 AVX2 BMI2
    constexpr unsigned k_avx512 = (1U << 16) | (1U << 17) | (1U << 28) | (1U << 30) | (1U << 31); // F DQ CD BW VL
    constexpr unsigned k_avx_state = 0x06;
    constexpr unsigned k_avx512_state = 0xE6;
    constexpr unsigned k_vbmi = (1U << 1) | (1U << 6); // VBMI VBMI2, in ecx
    // Every AVX-512 set is compiled with the scalar instructions of the
    // AVX2 set too (instruction_set.h).
    const bool avx2 = popcnt && (xcr0 & k_avx_state) == k_avx_state && (ebx & k_avx2) == k_avx2;
    const bool avx512 = avx2 && (xcr0 & k_avx512_state) == k_avx512_state && (ebx & k_avx512) == k_avx512;
    return batch_kernel_features{avx2, avx512, avx512 && (ecx & k_vbmi) == k_vbmi};
}
#else
inline batch_kernel_features find_batch_kernel_features() { return batch_kernel_features{false, false, false}; }
#endif

} // namespace quor

#endif
