// SPDX-License-Identifier: MIT
// The batch kernel sets this build compiles, and the one a read may choose
// at run time where the processor has its instructions: the AVX-512 set
// where instruction_set.h builds it, else none (the portable set stands in
// for its name, and the processor is never said to have it). The reader
// and the tests ask here, never the compiler.
//
//   compiled_batch_kernel_sets        every set built, the portable first
//   run_time_batch_kernels            the set chosen at run time
//   k_run_time_batch_kernels_compiled whether there is such a set
//   has_run_time_batch_kernels()      whether this processor runs it
//   has_run_time_long_number_kernels() and its store_long_numbers
//   QUOR_RUN_TIME_BATCH_TARGET        the attribute that compiles a
//                                     function for its instructions
#ifndef QUOR_ASCII_IMAGE_BATCH_KERNEL_SETS_H
#define QUOR_ASCII_IMAGE_BATCH_KERNEL_SETS_H

#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"

#if QUOR_USE_AVX512
#include "kernel/avx512_batch_kernels.h"
#endif

#define QUOR_RUN_TIME_BATCH_TARGET QUOR_AVX512_TARGET

namespace quor {

#if QUOR_USE_AVX512
using compiled_batch_kernel_sets = batch_kernel_set_list<portable_batch_kernels, avx512_batch_kernels>;
using run_time_batch_kernels = avx512_batch_kernels;
inline constexpr bool k_run_time_batch_kernels_compiled = true;
#else
using compiled_batch_kernel_sets = batch_kernel_set_list<portable_batch_kernels>;
using run_time_batch_kernels = portable_batch_kernels;
inline constexpr bool k_run_time_batch_kernels_compiled = false;
#endif

inline bool has_run_time_batch_kernels() { return has_avx512_batch_kernels(); }

// Whether this processor runs the chosen set's store_long_numbers too.
inline bool has_run_time_long_number_kernels() { return has_avx512_vbmi_batch_kernels(); }

} // namespace quor

#endif
