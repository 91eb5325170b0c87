// SPDX-License-Identifier: MIT
// The batch kernel sets this build compiles, and the one a read chooses at
// run time: the AVX-512 set where the processor has it (with VBMI, the one
// that values long numbers too), else the AVX2 set (which values them as
// well), each where instruction_set.h builds it; else none, and the read converts
// its lines in turn. The reader and the tests ask here, never the
// compiler.
//
//   compiled_batch_kernel_sets   every set built, the portable first
//   baseline_batch_kernels       the one every processor of the build
//                                runs: NEON on 64-bit ARM, else portable
//   run_time_batch_kernel_sets   those a read may choose, the best first
//   k_run_time_batch_kernels_compiled  whether there is one
//   batch_kernel_choice          the set a read has chosen, or none
//   choose_batch_kernels()       the best set this processor runs
//   run_with_batch_kernels<task>(choice, arguments...)
//                                task::with<set>(arguments...) for the
//                                chosen set, compiled for its instructions
//
// Each run-time set has runs_on(features), whether a processor with the
// features (processor_features.h) runs it, and run<task>(arguments...),
// the task compiled for its instructions: the task's code is written once,
// as a template on the set, and compiled once per set. k_long_numbers says
// whether the set's store_long_numbers pays in a read.
#ifndef QUOR_ASCII_IMAGE_BATCH_KERNEL_SETS_H
#define QUOR_ASCII_IMAGE_BATCH_KERNEL_SETS_H

#include <cstddef>

#include "base/inline_hints.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"

#if QUOR_USE_AVX2
#include "kernel/avx2_batch_kernels.h"
#endif
#if QUOR_USE_AVX512
#include "kernel/avx512_batch_kernels.h"
#endif
#if QUOR_USE_NEON
#include "kernel/neon_batch_kernels.h"
#endif

namespace quor {

// Indexes into run_time_batch_kernel_sets, from 1; 0 is none.
enum class batch_kernel_choice : unsigned char { none, first };

#if QUOR_USE_AVX512 && QUOR_USE_AVX2
using run_time_batch_kernel_sets =
    batch_kernel_set_list<avx512_vbmi_batch_kernels, avx512_batch_kernels, avx2_batch_kernels>;
#elif QUOR_USE_AVX512
using run_time_batch_kernel_sets = batch_kernel_set_list<avx512_vbmi_batch_kernels, avx512_batch_kernels>;
#elif QUOR_USE_AVX2
using run_time_batch_kernel_sets = batch_kernel_set_list<avx2_batch_kernels>;
#else
using run_time_batch_kernel_sets = batch_kernel_set_list<>;
#endif

// The set that every processor the build targets runs.
#if QUOR_USE_NEON
using baseline_batch_kernels = neon_batch_kernels;
#else
using baseline_batch_kernels = portable_batch_kernels;
#endif

template <class list> struct with_baseline_sets;
template <class... sets> struct with_baseline_sets<batch_kernel_set_list<sets...>> {
#if QUOR_USE_NEON
    using type = batch_kernel_set_list<portable_batch_kernels, neon_batch_kernels, sets...>;
#else
    using type = batch_kernel_set_list<portable_batch_kernels, sets...>;
#endif
};
using compiled_batch_kernel_sets = with_baseline_sets<run_time_batch_kernel_sets>::type;

template <class... sets> constexpr bool has_sets(batch_kernel_set_list<sets...> /*list*/) {
    return sizeof...(sets) != 0;
}
inline constexpr bool k_run_time_batch_kernels_compiled = has_sets(run_time_batch_kernel_sets{});

// The first of `sets` that runs on this processor, counted from 1.
template <class... sets> batch_kernel_choice choose_from(batch_kernel_set_list<sets...> /*list*/) {
    // The processor asked once for every set.
    [[maybe_unused]] const batch_kernel_features features = find_batch_kernel_features();
    const bool runs[] = {false, sets::runs_on(features)...};
    for (std::size_t index = 1; index < sizeof runs; ++index) {
        if (runs[index]) {
            return static_cast<batch_kernel_choice>(index);
        }
    }
    return batch_kernel_choice::none;
}

inline batch_kernel_choice choose_batch_kernels() { return choose_from(run_time_batch_kernel_sets{}); }

template <class task, class... types>
QUOR_ALWAYS_INLINE bool run_with(batch_kernel_set_list<> /*list*/, unsigned /*index*/, types... /*arguments*/) {
    return false;
}

template <class task, class set, class... others, class... types>
QUOR_ALWAYS_INLINE bool run_with(batch_kernel_set_list<set, others...> /*list*/, unsigned index, types... arguments) {
    if (index == 1) {
        return set::template run<task>(arguments...);
    }
    return run_with<task>(batch_kernel_set_list<others...>{}, index - 1, arguments...);
}

// Runs task::with<set>(arguments...) for the chosen set; false for none.
template <class task, class... types>
QUOR_ALWAYS_INLINE bool run_with_batch_kernels(batch_kernel_choice choice, types... arguments) {
    return run_with<task>(run_time_batch_kernel_sets{}, static_cast<unsigned>(choice), arguments...);
}

} // namespace quor

#endif
