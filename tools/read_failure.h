// SPDX-License-Identifier: MIT
// Where a failed read stopped, in words: the data line at fault and its line
// of the file, found by the inspection library without converting a number.
// The Python package words it the same (failure_text in
// python/quor_ascii_image/_reader.py); a test holds the two together.
#ifndef QUOR_ASCII_IMAGE_DUMP_READ_FAILURE_H
#define QUOR_ASCII_IMAGE_DUMP_READ_FAILURE_H

#include <cstdint>
#include <string>

#include "image_input.h"

namespace quor {

// For ASCII_IMAGE_SHORT_FILE and ASCII_IMAGE_MISSING_FIELD, e.g. "line 3 of
// the file has 1 field, and a read of 4 fields per line needs 3 on every
// data line (all but the last)", lines numbered from 1 as --inspect numbers
// them; "" for another status, where the file no longer fails that way, or
// where it is no regular file that can be read again.
std::string read_failure_text(const image_input &input, const loaded_sources &sources, std::int64_t fields_per_line,
                              std::int64_t data_line_count, std::int32_t status);

} // namespace quor

#endif
