// SPDX-License-Identifier: MIT
// Whether the processor a read runs on has the instructions of a kernel set
// that the build holds but the baseline lacks. Asked afresh by each read
// that can use the set, with nothing kept: no global state, no constructor,
// no lock. The question costs microseconds where a hypervisor traps the
// processor's identification (6 us measured on a KVM guest, more than a
// whole small read), so a read asks only once it has read enough for the
// answer to pay.
#ifndef QUOR_ASCII_IMAGE_PROCESSOR_FEATURES_H
#define QUOR_ASCII_IMAGE_PROCESSOR_FEATURES_H

#include "kernel/instruction_set.h"

#if QUOR_USE_AVX512
#include <cpuid.h>
#endif

namespace quor {

#if QUOR_USE_AVX512
// AVX-512 F, DQ, CD, BW and VL, with the system saving their registers.
inline bool has_avx512_batch_kernels() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) {
        return false;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    constexpr unsigned k_osxsave = 1U << 27;
    if ((ecx & k_osxsave) == 0) {
        return false;
    }
    unsigned xcr0_low = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    // The SSE, AVX, opmask and both halves of the ZMM registers' state.
    constexpr unsigned k_avx512_state = 0xE6;
    if ((xcr0_low & k_avx512_state) != k_avx512_state) {
        return false;
    }
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    constexpr unsigned k_needed = (1U << 16) | (1U << 17) | (1U << 28) | (1U << 30) | (1U << 31); // F DQ CD BW VL
    return (ebx & k_needed) == k_needed;
}

// AVX-512 VBMI (the byte permutes) besides.
inline bool has_avx512_vbmi_batch_kernels() {
    if (!has_avx512_batch_kernels()) {
        return false;
    }
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    constexpr unsigned k_vbmi = 1U << 1;
    return (ecx & k_vbmi) != 0;
}
#else
inline bool has_avx512_batch_kernels() { return false; }
inline bool has_avx512_vbmi_batch_kernels() { return false; }
#endif

} // namespace quor

#endif
