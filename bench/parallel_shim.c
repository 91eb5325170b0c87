// SPDX-License-Identifier: MIT
/*
 * Bench only: read_ascii_image as the shared harness's "lib" row calls it,
 * made a read of one file on QUOR_BENCH_THREADS threads (0 or unset: the
 * library's choice) by the parallel library, so that the harness times one
 * file on every thread beside the peers that split one file.
 */
#include <stdlib.h>

#include "quor_ascii_image.h"
#include "quor_ascii_image_parallel.h"

QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image(const char *path, int32_t field_count_1,
                                                                       int32_t field_count_2, int32_t field_count_3,
                                                                       int32_t extent_1, int32_t extent_2,
                                                                       double *values) {
    const char *const threads = getenv("QUOR_BENCH_THREADS");
    return read_ascii_image_parallel(path, field_count_1, field_count_2, field_count_3, extent_1, extent_2, values,
                                     threads ? atoi(threads) : 0);
}
