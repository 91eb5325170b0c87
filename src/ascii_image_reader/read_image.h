// SPDX-License-Identifier: MIT
// The whole read behind read_ascii_image, with the one choice the library
// makes for itself left open: after how many runs of whole lines a read asks
// whether the processor has the batch kernels (kernel/batch_kernels.h), and
// from then on reads its runs indexed where it does. The exported call
// waits k_runs_before_kernel_choice runs, so that a small file never pays
// for the question; the tests and the fuzz target ask at the first run, so
// that small files take the indexed road too, and hold it to the road in
// turn (never asked).
#ifndef QUOR_ASCII_IMAGE_READ_IMAGE_H
#define QUOR_ASCII_IMAGE_READ_IMAGE_H

#include <cstdint>

#include "platform/byte_source.h"

namespace quor {

inline constexpr int k_runs_before_kernel_choice = 16;

// Never asked: every run is read in turn.
inline constexpr int k_no_kernel_choice = 0;

std::int32_t read_image(const char *path, std::int32_t field_count_1, std::int32_t field_count_2,
                        std::int32_t field_count_3, std::int32_t extent_1, std::int32_t extent_2, double *values,
                        int runs_before_kernel_choice);

// The same read over bytes of any source, opened by the caller, who also
// closes it: the statuses are those of read_ascii_image but
// ASCII_IMAGE_OPEN_FAILED, which is the opener's to give.
std::int32_t read_image_source(const byte_source &source, std::int32_t field_count_1, std::int32_t field_count_2,
                               std::int32_t field_count_3, std::int32_t extent_1, std::int32_t extent_2, double *values,
                               int runs_before_kernel_choice);

} // namespace quor

#endif
