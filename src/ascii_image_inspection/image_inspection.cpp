// SPDX-License-Identifier: MIT
// The inspection's pass over a file: header lines one by one, data lines a
// run of whole lines at a time where the block holds one, as the reader
// takes them, each run by the word road where its masks describe it and
// by the line road otherwise; then the findings.
#include "image_inspection.h"

#include <cstdlib>
#include <new>

#include "binary_bytes.h"
#include "findings.h"
#include "platform/file_source.h"
#include "roads.h"
#include "text/line_reader.h"

namespace quor {
namespace {

using inspection::inspector;

// Whether the inspection stops after the bytes [begin, begin + length): at
// once where the first bytes are no text, and a pipe or device at the input
// limit, where what it holds beyond is not looked at.
bool stops_after(inspector *state, const unsigned char *begin, std::size_t length) {
    if (state->bytes < inspection::k_text_sample_size) {
        state->not_text = state->not_text || (state->bytes == 0 && inspection::has_binary_signature(begin, length));
        const std::size_t room = inspection::k_text_sample_size - static_cast<std::size_t>(state->bytes);
        inspection::add_to_sample(&state->sample, begin, length < room ? length : room);
        state->not_text = state->not_text || (length >= room && inspection::looks_binary(state->sample));
    }
    state->bytes += length;
    state->stopped_at_limit = !state->regular && state->bytes >= ASCII_IMAGE_INSPECTION_INPUT_LIMIT;
    return state->not_text || state->stopped_at_limit;
}

// The data lines of a run of whole lines in the block, [begin, end): each
// ends in its line feed, and holds at most k_line_limit bytes.
void inspect_run(inspector *state, const line_reader &reader, const unsigned char *begin, const unsigned char *end) {
    if (!state->by_index || !inspection::inspect_indexed(state, begin, end, reader.limit + k_padding)) {
        inspection::inspect_lines(state, reader, begin, end);
    }
}

} // namespace

bool inspect_image(const char *path, image_inspection *inspection, bool by_index) {
    *inspection = image_inspection{};
    file_source file{};
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &file)) {
        return false;
    }
    const bool inspected = inspect_image_source(file_byte_source(&file), file.regular, inspection, by_index);
    close_file_source(&file);
    return inspected;
}

bool inspect_image_source(const byte_source &source, bool regular, image_inspection *inspection, bool by_index) {
    *inspection = image_inspection{};
    // The reader's 32 KiB block and the tallies sit on the heap, taken
    // once: together they are too large for a small stack.
    struct workspace {
        line_reader reader;
        inspector state;
    };
    auto *space = static_cast<workspace *>(std::calloc(1, sizeof(workspace)));
    if (space == nullptr) {
        return false;
    }
    line_reader &reader = space->reader;
    start_line_reader(&reader, source);
    inspector &state = *new (&space->state) inspector{};
    state.result = inspection;
    state.by_index = by_index;
    state.regular = regular;
    state.kernels = choose_batch_kernels();
    line_view line{};
    // Header lines one by one; data lines a run of whole lines at a time where
    // the block holds one, as the reader takes them.
    for (;;) {
        if (inspection->first_data_line != 0) {
            const unsigned char *const whole = whole_lines_end(&reader);
            if (reader.next < whole) {
                inspect_run(&state, reader, reader.next, whole);
                const unsigned char *const run = reader.next;
                reader.next = whole;
                if (stops_after(&state, run, static_cast<std::size_t>(whole - run))) {
                    break;
                }
                continue;
            }
        }
        if (!read_line(&reader, &line)) {
            break;
        }
        inspection::inspect_line(&state, reader, line);
        if (stops_after(&state, line.begin, static_cast<std::size_t>(line.end - line.begin))) {
            break;
        }
    }
    state.not_text = state.not_text || inspection::looks_binary(state.sample);
    inspection::finish(&state, reader.ended_by_end_of_file_byte);
    std::free(space);
    return true;
}

} // namespace quor
