// SPDX-License-Identifier: MIT
// The values of a read, written as text rows, CSV rows or a .npy array.
#ifndef QUOR_ASCII_IMAGE_DUMP_VALUE_OUTPUT_H
#define QUOR_ASCII_IMAGE_DUMP_VALUE_OUTPUT_H

#include <cstdint>
#include <cstdio>

namespace quor {

enum class value_format : std::uint8_t {
    text, // one row per data line, fields separated by a space
    csv,  // the same, separated by commas
    npy,  // NumPy's .npy: float64 of shape (fields, lines), plane j in row j
};

// `values` holds `fields` planes of `lines` doubles, as read_ascii_image
// leaves them. Text and CSV rows give each value in the shortest form that
// reads back to the same double (an infinity as 1e999 or -1e999; nan for a
// slot the read left alone).
// Returns false when a write failed; errno tells why.
bool write_values(std::FILE *stream, value_format format, const double *values, std::int64_t fields,
                  std::int64_t lines);

} // namespace quor

#endif
