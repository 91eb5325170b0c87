// SPDX-License-Identifier: MIT
// Counts in the 64-bit lanes of an AVX2 register, shared by the AVX2 batch
// kernels (avx2_batch_kernels.h) and their long-number kernel
// (avx2_long_numbers.h). Compiled for AVX2 by its attribute.
#ifndef QUOR_ASCII_IMAGE_AVX2_LANE_BITS_H
#define QUOR_ASCII_IMAGE_AVX2_LANE_BITS_H

#include <immintrin.h>

#include "base/inline_hints.h"
#include "kernel/instruction_set.h"

#if !QUOR_USE_AVX2
#error "avx2_lane_bits.h needs QUOR_USE_AVX2 (kernel/instruction_set.h)"
#endif

namespace quor {

// Eight times the bytes of each lane below its lowest byte of all ones (a
// compare's result: every byte all ones or zeros), 64 for a lane of 0: the
// bits below that byte, summed by bytes.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i bits_below_lowest_byte(__m256i x) {
    const __m256i below = _mm256_andnot_si256(x, _mm256_sub_epi64(x, _mm256_set1_epi64x(1)));
    return _mm256_sad_epu8(_mm256_and_si256(below, _mm256_set1_epi8(8)), _mm256_setzero_si256());
}

} // namespace quor

#endif
