// SPDX-License-Identifier: MIT
// The fix: a corrected copy of a file, from its inspection. The file is read
// a second time, line by line as the reader reads it, and each line is
// copied, marked, mended or left out by what the inspection found of it;
// the caller's writer receives the copy (the tool and Python put it in
// place whole, under a temporary name).
#include <cstdlib>
#include <cstring>

#include "base/byte_class.h"
#include "image_inspection.h"
#include "line_facts.h"
#include "platform/file_source.h"
#include "quor_ascii_image_inspection.h"
#include "text/line_reader.h"

namespace quor::inspection {
namespace {

// A mended line grows by at most "nan" for each byte.
constexpr std::size_t k_mended_size = 4 * k_line_buffer_size + 8;

struct fixer {
    line_reader reader;
    unsigned char mended[k_mended_size];
    std::size_t length;
    ascii_image_fix result;
    image_inspection facts;
    bool tabs_end_cells;
    bool decimal_commas;
    bool empty_cells; // the line's empty cells are named: each is written as nan
};

void put(fixer *state, const char *bytes, std::size_t length) {
    std::memcpy(state->mended + state->length, bytes, length);
    state->length += length;
}

void put_byte(fixer *state, unsigned char byte) { state->mended[state->length++] = byte; }

// A byte that ends a cell: a delimiter, or in a file whose tabs split
// cells, a tab.
bool ends_cell(const fixer &state, unsigned char byte) {
    return has_class(byte, k_delimiter) || (byte == '\t' && state.tabs_end_cells);
}

bool is_separator(const fixer &state, unsigned char byte) {
    return byte == ',' || byte == ';' || byte == ':' || (byte == '\t' && state.tabs_end_cells);
}

// The run of cell ends [run, end) of the text [text, text_end): nan before
// each separator that ends an empty cell (every one but the first after a
// cell; each one at the line's start) where a cell follows, a point for a
// decimal comma, a space for a tab.
void mend_run(fixer *state, const unsigned char *text, const unsigned char *run, const unsigned char *end,
              const unsigned char *text_end) {
    const bool after_cell = run != text;
    const bool before_cell = end != text_end;
    if (state->decimal_commas && end - run == 1 && *run == ',' && after_cell && before_cell && is_digit(run[-1]) &&
        is_digit(*end)) {
        put_byte(state, '.');
        ++state->result.decimal_commas_replaced;
        return;
    }
    bool cell_open = after_cell; // the first separator after a cell closes it
    for (const unsigned char *p = run; p != end; ++p) {
        if (before_cell && is_separator(*state, *p)) {
            if (!cell_open && (state->empty_cells || *p == '\t')) {
                put(state, "nan", 3);
                ++state->result.empty_cells_filled;
            }
            cell_open = false;
        }
        const bool tab = *p == '\t';
        put_byte(state, tab ? ' ' : *p);
        state->result.tabs_replaced += tab ? 1 : 0;
    }
}

// The data line's text [text, text_end), mended.
void mend_line(fixer *state, const unsigned char *text, const unsigned char *text_end) {
    state->length = 0;
    for (const unsigned char *p = text; p != text_end;) {
        if (!ends_cell(*state, *p)) {
            const bool tab = *p == '\t';
            put_byte(state, tab ? ' ' : *p);
            state->result.tabs_replaced += tab ? 1 : 0;
            ++p;
            continue;
        }
        const unsigned char *const run = p;
        while (p != text_end && ends_cell(*state, *p)) {
            ++p;
        }
        mend_run(state, text, run, p, text_end);
    }
    put_byte(state, '\n');
}

bool write_out(fixer *state, ascii_image_write_function write, void *context, const unsigned char *bytes,
               std::size_t length) {
    ++state->result.lines_written;
    return write(context, reinterpret_cast<const char *>(bytes), length) == 0;
}

// The line's text: up to its line feed, and the carriage return the
// translation drops before it.
const unsigned char *text_end_of(const fixer &state, const line_view &line) {
    const unsigned char *end = line.end;
    end -= end != line.begin && end[-1] == '\n' ? 1 : 0;
    const bool in_block = line.begin != state.reader.line_buffer;
    end -= in_block && end != line.begin && end[-1] == '\r' && line.end[-1] == '\n' ? 1 : 0;
    return end;
}

// Copies every line; false when the writer stops.
bool copy_lines(fixer *state, ascii_image_write_function write, void *context) {
    const image_inspection &facts = state->facts;
    const std::uint64_t header_end = facts.first_data_line + mistake(facts, ASCII_IMAGE_MISTAKE_UNMARKED_HEADER).lines;
    const std::uint64_t data_end = facts.first_data_line + facts.data_lines;
    line_view line{};
    for (std::uint64_t number = 1; read_line(&state->reader, &line); ++number) {
        const unsigned char *text = line.begin;
        const unsigned char *const text_end = text_end_of(*state, line);
        const bool data = facts.first_data_line != 0 && number >= facts.first_data_line && number < data_end;
        if (number == 1 && text_end - text >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
            text += 3;
            state->result.byte_order_mark_dropped = 1;
        }
        state->length = 0;
        if (data && number < header_end) {
            put_byte(state, '#');
            put(state, reinterpret_cast<const char *>(text), static_cast<std::size_t>(text_end - text));
            put_byte(state, '\n');
            ++state->result.header_lines_marked;
        } else if (data) {
            const bool in_block = line.begin != state->reader.line_buffer;
            const data_line_facts line_facts =
                examine_data_line(line.begin, line.end, in_block, padded_end(&state->reader, line), k_any_rare_bytes);
            if (line_facts.with_number == 0 && line_facts.hidden == 0) {
                ++state->result.lines_removed;
                continue;
            }
            if (line_facts.zero_byte) {
                // What the zero byte hides is the file's own: copied as it is.
                put(state, reinterpret_cast<const char *>(text), static_cast<std::size_t>(text_end - text));
                put_byte(state, '\n');
            } else {
                state->empty_cells = line_facts.empty_cell && is_empty_cell(facts, line_facts.fields);
                mend_line(state, text, text_end);
            }
        } else {
            put(state, reinterpret_cast<const char *>(text), static_cast<std::size_t>(text_end - text));
            put_byte(state, '\n');
        }
        if (!write_out(state, write, context, state->mended, state->length)) {
            return false;
        }
    }
    return true;
}

} // namespace
} // namespace quor::inspection

extern "C" int32_t QUOR_ASCII_IMAGE_CALL fix_ascii_image(const char *path, ascii_image_write_function write,
                                                         void *context, struct ascii_image_fix *fix) {
    using namespace quor;
    using namespace quor::inspection;
    if (fix == nullptr || fix->struct_size < sizeof(ascii_image_fix) || write == nullptr) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    auto *state = static_cast<fixer *>(std::calloc(1, sizeof(fixer)));
    if (state == nullptr) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    file_source file{};
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &file)) {
        std::free(state);
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    int32_t status = ASCII_IMAGE_INSPECTION_OK;
    if (!file.regular || !inspect_image_source(file_byte_source(&file), true, &state->facts)) {
        status = ASCII_IMAGE_INSPECTION_NOT_FIXABLE;
    }
    close_file_source(&file);
    const image_inspection &facts = state->facts;
    if (status == ASCII_IMAGE_INSPECTION_OK && mistake(facts, ASCII_IMAGE_MISTAKE_NOT_TEXT).lines != 0) {
        status = ASCII_IMAGE_INSPECTION_NOT_FIXABLE;
    }
    if (status == ASCII_IMAGE_INSPECTION_OK) {
        if (!open_file_source(path, &file)) {
            status = ASCII_IMAGE_INSPECTION_NOT_FIXABLE;
        } else {
            state->tabs_end_cells = mistake(facts, ASCII_IMAGE_MISTAKE_TAB).lines != 0;
            state->decimal_commas = mistake(facts, ASCII_IMAGE_MISTAKE_DECIMAL_COMMA).lines != 0;
            state->result.text_after_number_line = mistake(facts, ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER).first_line;
            state->result.text_after_number_lines = mistake(facts, ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER).lines;
            start_line_reader(&state->reader, file_byte_source(&file));
            status =
                copy_lines(state, write, context) ? ASCII_IMAGE_INSPECTION_OK : ASCII_IMAGE_INSPECTION_WRITE_FAILED;
            close_file_source(&file);
        }
    }
    if (status == ASCII_IMAGE_INSPECTION_OK) {
        *fix = state->result;
        fix->struct_size = sizeof *fix;
    }
    std::free(state);
    return status;
}
