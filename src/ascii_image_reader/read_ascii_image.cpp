// SPDX-License-Identifier: MIT
// The exported call: the whole read (read_image.cpp), asking for the batch
// kernels once a file has shown that it is large enough to repay the question.
#include "quor_ascii_image.h"

#include <cstdint>

#include "read_image.h"

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL
read_ascii_image(const char *path, std::int32_t field_count_1, std::int32_t field_count_2, std::int32_t field_count_3,
                 std::int32_t extent_1, std::int32_t extent_2, double *values) {
    return quor::read_image(path, field_count_1, field_count_2, field_count_3, extent_1, extent_2, values,
                            quor::k_runs_before_kernel_choice);
}
