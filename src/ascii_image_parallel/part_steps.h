// SPDX-License-Identifier: MIT
// The steps of a read in parts over any file that can be read at an offset
// (platform/file_range.h): the exported calls run them over an open file,
// the tests and the fuzz target over bytes in memory. None starts a thread
// or keeps state; each part's steps read only that part's bytes.
#ifndef QUOR_ASCII_IMAGE_PART_STEPS_H
#define QUOR_ASCII_IMAGE_PART_STEPS_H

#include <cstdint>

#include "platform/file_range.h"
#include "quor_ascii_image_parallel.h"

namespace quor {

// Cuts [0, size) into part_count parts, each starting at a line start.
void find_parts(const random_access_file &file, std::uint64_t size, std::int32_t part_count, ascii_image_part *parts);

void learn_part(const random_access_file &file, std::int64_t fields_per_line, ascii_image_part *part);

std::int32_t join_parts(ascii_image_part *parts, std::int32_t part_count, std::int64_t data_line_count,
                        ascii_image_outcome *outcome);

std::int32_t convert_part(const random_access_file &file, const ascii_image_part &part, std::int64_t data_line_count,
                          double *values);

std::int32_t read_block(const random_access_file &file, const ascii_image_part *parts, std::int32_t part_count,
                        std::int64_t first_line, std::int32_t line_count, double *block);

} // namespace quor

#endif
