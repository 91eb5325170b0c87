// SPDX-License-Identifier: MIT
// The one place that decides which instruction sets the kernels may use.
// Everything else asks kernels.h for the kernel set, never the compiler.
//
// QUOR_USE_SSE2 is 1 where every processor the build targets has SSE2: the
// compiler says so with __SSE2__ (gcc, clang), _M_X64 or _M_AMD64 (MSVC's
// x86-64, which defines no __SSE2__), or _M_IX86_FP == 2 (MSVC's 32-bit
// /arch:SSE2). Defined from outside (-DQUOR_USE_SSE2=0), it overrides this,
// so that the portable kernels can be built and tested on any processor.
//
// QUOR_USE_AVX2 and QUOR_USE_AVX512 are 1 where the batch kernels' AVX2
// and AVX-512 sets are built (batch_kernel_sets.h): x86-64 with gcc or
// clang, whose attributes compile a function for other instructions than
// the rest of the build (QUOR_AVX2_TARGET, QUOR_AVX512_TARGET, empty where
// the set is left out). They run only where the processor has them
// (processor_features.h). On Windows, where gcc does not align the stack
// for the 32- and 64-byte registers it spills, the build has the assembler
// write every vector move as one that takes any address
// (cmake/vector_moves.cmake).
// -DQUOR_USE_AVX512=0 or -DQUOR_USE_AVX2=0 leaves a set out, so that the
// suite can run on each form.
//
// QUOR_USE_NEON is 1 on little-endian 64-bit ARM, where every processor
// has NEON: the batch kernels' NEON set (neon_batch_kernels.h) is the
// baseline there. -DQUOR_USE_NEON=0 leaves it out.
//
// QUOR_X86_64 is 1 on 64-bit x86, where SSE2 does all double arithmetic, so
// its one control register is the whole floating-point state, and a 64-bit
// integer moves to an SSE register in one instruction.
#ifndef QUOR_ASCII_IMAGE_INSTRUCTION_SET_H
#define QUOR_ASCII_IMAGE_INSTRUCTION_SET_H

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP == 2)
#define QUOR_HAS_SSE2 1
#else
#define QUOR_HAS_SSE2 0
#endif

#ifndef QUOR_USE_SSE2
#define QUOR_USE_SSE2 QUOR_HAS_SSE2
#endif

#if QUOR_USE_SSE2 && !QUOR_HAS_SSE2
#error "QUOR_USE_SSE2 is set, but the compiler does not target SSE2"
#endif

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
#define QUOR_X86_64 1
#else
#define QUOR_X86_64 0
#endif

// QUOR_SOFTWARE_POPCOUNT is 1 on x86 where the build's baseline lacks the
// POPCNT instruction: a count of bits there may become a call into the
// compiler's support library, which the kernels count by halves instead.
#if (defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)) && !defined(__POPCNT__)
#define QUOR_SOFTWARE_POPCOUNT 1
#else
#define QUOR_SOFTWARE_POPCOUNT 0
#endif

#ifndef QUOR_USE_NEON
#if (defined(__aarch64__) || defined(_M_ARM64)) && !defined(__ARM_BIG_ENDIAN)
#define QUOR_USE_NEON 1
#else
#define QUOR_USE_NEON 0
#endif
#endif

#if QUOR_USE_SSE2 && QUOR_X86_64 && (defined(__GNUC__) || defined(__clang__))
#define QUOR_CAN_TARGET_AVX 1
#else
#define QUOR_CAN_TARGET_AVX 0
#endif

#ifndef QUOR_USE_AVX512
#define QUOR_USE_AVX512 QUOR_CAN_TARGET_AVX
#endif

#ifndef QUOR_USE_AVX2
#define QUOR_USE_AVX2 QUOR_CAN_TARGET_AVX
#endif

#if (QUOR_USE_AVX2 || QUOR_USE_AVX512) && !QUOR_CAN_TARGET_AVX
#error "QUOR_USE_AVX2 or QUOR_USE_AVX512 is set, but the build cannot compile for them"
#endif

#if QUOR_USE_AVX512
#define QUOR_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,bmi,bmi2,popcnt")))
// The same with VBMI, whose byte permutes the long-number kernel takes,
// and VBMI2, whose byte compress lists the index's bits; its functions run
// only where the processor has both.
#define QUOR_AVX512_VBMI_TARGET                                                                                        \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
#else
#define QUOR_AVX512_TARGET
#define QUOR_AVX512_VBMI_TARGET
#endif

#if QUOR_USE_AVX2
#define QUOR_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#else
#define QUOR_AVX2_TARGET
#endif

#endif
