// SPDX-License-Identifier: MIT
// The data lines of an image into the caller's planes: the reading that
// follows the header, for the exported call and for every module that feeds
// the reader from a source or a part of its own. The lines come from a line
// reader (text/line_reader.h) over any byte source.
#ifndef QUOR_ASCII_IMAGE_DATA_LINES_H
#define QUOR_ASCII_IMAGE_DATA_LINES_H

#include <cstddef>
#include <cstdint>

#include "text/line_reader.h"

namespace quor {

// Where the values of a call go: field j of data line i is stored at
// first_slot + i * line_stride + j * field_stride. A call that must store
// nothing gets strides of zero and a slot of its own to convert into, so the
// per-field loop has no branch for it.
struct slot_layout {
    double *first_slot;
    std::ptrdiff_t line_stride;
    std::ptrdiff_t field_stride;
};

// The layout of an array of fields_per_line * data_line_count values in
// planes, or, where no real array can be meant, strides of zero into
// `scratch`.
slot_layout make_slot_layout(double *values, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *scratch);

// Reads `data_line_count` data lines (at least one; fields_per_line at least
// one) into `slots`, line 0 being `first_line`, already read, and the others
// read from `reader`. Returns ASCII_IMAGE_OK, ASCII_IMAGE_SHORT_FILE when
// the input ends first, or ASCII_IMAGE_MISSING_FIELD when a line lacks a
// field before its last (its fields up to the gap stored, no later line
// read). `runs_before_kernel_choice`: read_image.h.
std::int32_t read_data_lines(line_reader *reader, const line_view &first_line, std::int64_t fields_per_line,
                             std::int64_t data_line_count, const slot_layout &slots, int runs_before_kernel_choice);

// The whole read after the open: the header skipped, then the data lines
// into `values`, with the status of read_ascii_image.
std::int32_t read_open_image(line_reader *reader, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *values, int runs_before_kernel_choice);

} // namespace quor

#endif
