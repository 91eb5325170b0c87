// SPDX-License-Identifier: MIT
// Bit scans in the 64-bit lanes of an AVX-512 register, shared by the
// AVX-512 batch kernels (avx512_batch_kernels.h) and their long-number
// kernel (avx512_long_numbers.h). Compiled for AVX-512 by its attribute.
#ifndef QUOR_ASCII_IMAGE_AVX512_LANE_BITS_H
#define QUOR_ASCII_IMAGE_AVX512_LANE_BITS_H

#include <immintrin.h>

#include "base/inline_hints.h"
#include "kernel/instruction_set.h"

#if !QUOR_USE_AVX512
#error "avx512_lane_bits.h needs QUOR_USE_AVX512 (kernel/instruction_set.h)"
#endif

namespace quor {

// The index of the lowest set bit of each 64-bit lane; all ones for a lane
// of 0.
QUOR_ALWAYS_INLINE QUOR_AVX512_TARGET __m512i lowest_bit_index(__m512i x) {
    const __m512i lowest = _mm512_and_si512(x, _mm512_sub_epi64(_mm512_setzero_si512(), x));
    return _mm512_sub_epi64(_mm512_set1_epi64(63), _mm512_lzcnt_epi64(lowest));
}

} // namespace quor

#endif
