// SPDX-License-Identifier: MIT
// The inspection of an ASCII image: what a caller needs to know before a
// read (header and data lines, fields per line, likely mistakes, the counts
// to pass and what they leave out), found with the reader's own line
// reader, header test, field splitter and number conversion.
// docs/inspect.md defines every count; inspect_ascii_image.cpp hands it out
// as the library's C struct.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_IMAGE_INSPECTION_H
#define QUOR_ASCII_IMAGE_INSPECTION_IMAGE_INSPECTION_H

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "quor_ascii_image_inspection.h"

namespace quor {

// Mistakes are indexed by their ASCII_IMAGE_MISTAKE_* kind; entry 0 is none.
inline constexpr std::size_t k_mistake_kinds = ASCII_IMAGE_MISTAKE_NOT_TEXT + 1;

// Where a mistake occurs: the first line (from 1; 0 when it never occurs)
// and the number of lines.
struct mistake_lines {
    std::uint64_t first_line;
    std::uint64_t lines;
};

struct fields_per_line_facts {
    std::uint64_t first;
    std::uint64_t most_common;
    std::uint64_t min;
    std::uint64_t max;
    std::uint64_t first_change_line; // 0: every counted data line has `first`
};

// The counts to pass and what a read with them stores (the header's
// ASCII_IMAGE_ADVICE_* and the members after it).
struct advice_facts {
    std::int32_t advice;
    std::int32_t blocking_kind;
    std::uint64_t blocking_line;
    std::uint64_t fields_per_line; // 0: no counts suggested
    std::uint64_t data_line_count;
    std::uint64_t numbers;
    std::uint64_t numbers_read;
    std::uint64_t left_out_from_line;
    // The counts that read every number once the fix is made, where the
    // only obstacles are lines the fix removes or marks; 0 and 0 otherwise.
    std::uint64_t fixed_fields_per_line;
    std::uint64_t fixed_data_line_count;
};

struct image_inspection {
    std::uint64_t lines;
    std::uint64_t header_lines;
    std::uint64_t first_data_line; // 0: none
    std::uint64_t data_lines;      // the counted data lines
    std::uint64_t trailing_lines;
    fields_per_line_facts fields_per_line; // meaningful when data_lines > 0
    std::uint64_t fields;
    std::uint64_t fields_without_number;
    mistake_lines mistakes[k_mistake_kinds];
    advice_facts advice;
    // The one delimiter other than a space that the data lines hold, where
    // they hold one alone; 0 otherwise. In such a file two of them are an
    // empty cell on every line.
    unsigned char cell_separator;
    std::uint64_t cell_fields; // the field count most data lines past an unmarked header have
};

inline const mistake_lines &mistake(const image_inspection &inspection, std::int32_t kind) {
    return inspection.mistakes[static_cast<std::size_t>(kind)];
}

// Reads the file once (a pipe or device up to
// ASCII_IMAGE_INSPECTION_INPUT_LIMIT bytes). Returns false when it cannot be
// opened (the read's ASCII_IMAGE_OPEN_FAILED) or no memory is left for the
// tallies; every file that opens gives an inspection. Runs of whole lines
// are inspected from the reader's field index where it describes them;
// `by_index` false takes every line on its own instead, the same facts by
// another road, which the tests hold the first to.
// Whether a run of delimiters that may be an empty cell, on a data line of
// `fields` fields, is one: the line's numbers move left of where the other
// lines hold theirs, or the file separates its fields by one delimiter
// alone, of which the run holds two. Any other run is one separator.
inline bool is_empty_cell(const image_inspection &inspection, std::uint64_t fields) {
    return inspection.cell_separator != 0 || fields < inspection.cell_fields;
}

bool inspect_image(const char *path, image_inspection *inspection, bool by_index = true);

// The same over bytes of any source, opened and closed by the caller;
// `regular`: the source ends where its content does (a disk file or a
// buffer), so it is read whole, however long; false: it is read up to the
// input limit. Returns false only when no memory is left.
bool inspect_image_source(const byte_source &source, bool regular, image_inspection *inspection, bool by_index = true);

// What read_ascii_image returns with these counts (the exact sum and
// product), and where it fails: the data line (from 0) and its line of the
// file, and for a missing field the fields the read takes from that line
// and the fields it needs.
struct read_failure {
    std::int32_t status;
    std::uint64_t data_line;
    std::uint64_t line;
    std::uint64_t fields;
    std::uint64_t fields_needed;
};

// Reads no further than the read would, and converts no number.
read_failure locate_failure(const char *path, std::int64_t fields_per_line, std::int64_t data_line_count);

// The same over bytes of any source, opened and closed by the caller.
read_failure locate_failure_source(const byte_source &source, std::int64_t fields_per_line,
                                   std::int64_t data_line_count);

} // namespace quor

#endif
