// SPDX-License-Identifier: MIT
// The inspection of an ASCII image: what a caller needs to know before a
// read (header and data lines, fields per line, likely mistakes, the counts
// to pass), found with the reader's own line reader, header test, field
// splitter and number conversion. docs/inspect.md defines every count.
#ifndef QUOR_ASCII_IMAGE_DUMP_IMAGE_INSPECTION_H
#define QUOR_ASCII_IMAGE_DUMP_IMAGE_INSPECTION_H

#include <cstddef>
#include <cstdint>

namespace quor {

enum class mistake_kind : std::uint8_t {
    tab,
    decimal_comma,
    unmarked_header,
    carriage_return,
    end_of_file_byte,
    zero_byte,
    cut_line,
    trailing_lines,
};
inline constexpr std::size_t k_mistake_kinds = 8;

// The JSON key of a kind, as docs/inspect.md names it.
const char *mistake_key(mistake_kind kind);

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
    bool has_suggestion;
    std::uint64_t suggested_fields_per_line;
    std::uint64_t suggested_data_line_count;
};

inline const mistake_lines &mistake(const image_inspection &inspection, mistake_kind kind) {
    return inspection.mistakes[static_cast<std::size_t>(kind)];
}

// Reads the whole file once. Returns false when it cannot be opened (the
// read's ASCII_IMAGE_OPEN_FAILED); every file that opens gives an inspection.
// Runs of whole lines are inspected from the reader's field index where it
// describes them; `by_index` false takes every line on its own instead, the
// same facts by another road, which the tests hold the first to.
bool inspect_image(const char *path, image_inspection *inspection, bool by_index = true);

} // namespace quor

#endif
