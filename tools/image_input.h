// SPDX-License-Identifier: MIT
// Where the tool's IMAGE operand is read from, one choice for the read,
// the inspection and the words of a failure alike: "-" is standard input,
// anything else a file; where the sources library is installed, either may
// be compressed (gzip, xz, zstd or bzip2, told by its first bytes) and is
// read by that library, which reads plain text exactly as
// read_ascii_image() does; without it, a file is read by read_ascii_image()
// and the inspection library themselves.
#ifndef QUOR_ASCII_IMAGE_DUMP_IMAGE_INPUT_H
#define QUOR_ASCII_IMAGE_DUMP_IMAGE_INPUT_H

#include <cstdint>

#include "library_loader.h"
#include "quor_ascii_image_inspection.h"

namespace quor {

struct image_input {
    const char *path; // what the platform opens: a file, or standard input's device
    bool standard_input;
};

image_input choose_image_input(const char *operand);

// Whether the input's size in bytes bounds the lines it holds: a regular
// file of plain text. *size is then its size.
bool input_size_bounds_lines(const image_input &input, const loaded_sources &sources, std::int64_t *size);

// The statuses of read_ascii_image(), and of the sources library.
std::int32_t read_image_input(const image_input &input, const loaded_library &library, const loaded_sources &sources,
                              const std::int32_t counts[5], double *values);

// ASCII_IMAGE_INSPECTION_OK, or a status of the inspection or the sources
// library.
std::int32_t inspect_image_input(const image_input &input, const loaded_sources &sources,
                                 ascii_image_inspection *inspection);

// As locate_ascii_image_failure(); standard input, which the read used up,
// is never located (ASCII_IMAGE_INSPECTION_OPEN_FAILED).
std::int32_t locate_image_input_failure(const image_input &input, const loaded_sources &sources,
                                        std::int64_t fields_per_line, std::int64_t data_line_count,
                                        ascii_image_failure *failure);

} // namespace quor

#endif
