// SPDX-License-Identifier: MIT
// Test support: a read in parts by the parallel library's exported steps,
// as a host that runs them itself does: the plan, then every part
// converted in turn.
#ifndef QUOR_TEST_PARALLEL_STEPS_H
#define QUOR_TEST_PARALLEL_STEPS_H

#include <cstdint>
#include <vector>

#include "quor_ascii_image_parallel.h"

namespace quor_test {

inline std::int32_t read_by_steps(const char *path, const std::int32_t *field_counts, const std::int32_t *extents,
                                  double *values, int part_count, int threads) {
    std::vector<ascii_image_part> parts(static_cast<std::size_t>(part_count));
    const std::int32_t planned = ascii_image_plan(path, field_counts[0], field_counts[1], field_counts[2], extents[0],
                                                  extents[1], threads, parts.data(), part_count, nullptr);
    if (planned != ASCII_IMAGE_OK && planned != ASCII_IMAGE_SHORT_FILE && planned != ASCII_IMAGE_MISSING_FIELD) {
        return planned;
    }
    for (const ascii_image_part &part : parts) {
        const std::int32_t status = ascii_image_convert_part(path, &part, extents[0], extents[1], values);
        if (status != part.conversion_status) {
            return status;
        }
    }
    return planned;
}

} // namespace quor_test

#endif
