// SPDX-License-Identifier: MIT
// The whole read (read_image.h): open, skip the header block, read the data
// lines into the caller's planes, close.
#include "read_image.h"

#include <cstdint>

#include "lines/data_lines.h"
#include "number/nearest_rounding.h"
#include "platform/file_source.h"
#include "quor_ascii_image.h"
#include "text/line_reader.h"

std::int32_t quor::read_image_source(const byte_source &source, std::int32_t field_count_1, std::int32_t field_count_2,
                                     std::int32_t field_count_3, std::int32_t extent_1, std::int32_t extent_2,
                                     double *values, int runs_before_kernel_choice) {
    // Exact, so that no sum or product can overflow or wrap.
    const std::int64_t fields_per_line =
        static_cast<std::int64_t>(field_count_1) + static_cast<std::int64_t>(field_count_2) + field_count_3;
    const std::int64_t data_line_count = static_cast<std::int64_t>(extent_1) * extent_2;

    line_reader reader; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by read()
    start_line_reader(&reader, source);
    // The conversion's divisions run in an environment of the reader's own;
    // the caller's comes back as it was, its flags too.
    const float_environment caller_environment = enter_nearest_rounding();
    const std::int32_t status =
        read_open_image(&reader, fields_per_line, data_line_count, values, runs_before_kernel_choice);
    leave_nearest_rounding(caller_environment);
    return status;
}

std::int32_t quor::read_image(const char *path, std::int32_t field_count_1, std::int32_t field_count_2,
                              std::int32_t field_count_3, std::int32_t extent_1, std::int32_t extent_2, double *values,
                              int runs_before_kernel_choice) {
    if (path == nullptr || path[0] == '\0') {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    file_source file{};
    if (!open_file_source(path, &file)) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    const std::int32_t status = read_image_source(file_byte_source(&file), field_count_1, field_count_2, field_count_3,
                                                  extent_1, extent_2, values, runs_before_kernel_choice);
    close_file_source(&file);
    return status;
}
