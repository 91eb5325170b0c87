// SPDX-License-Identifier: MIT
// The line road: lines that read_line yields (header lines, and data lines
// outside a run of whole lines) and runs the word road does not take, each
// line examined on its own.
#include <cstring>

#include "roads.h"
#include "text/header_line.h"

namespace quor::inspection {

void inspect_lines(inspector *state, const line_reader &reader, const unsigned char *begin, const unsigned char *end) {
    add_waiting_repeated_lines(state);
    const rare_bytes rare = find_rare_bytes(begin, end);
    const unsigned char *const readable = reader.limit + k_padding;
    for (const unsigned char *line = begin; line != end;) {
        const std::uint64_t number = start_line(state);
        const data_line_facts facts = examine_data_line(line, nullptr, true, readable, rare);
        add_data_line(state, facts, number, readable);
        line = facts.end;
    }
    state->last_complete = true;
}

void inspect_line(inspector *state, const line_reader &reader, const line_view &line) {
    add_waiting_repeated_lines(state);
    const std::uint64_t number = start_line(state);
    const bool in_block = line.begin != reader.line_buffer;
    const auto length = static_cast<std::size_t>(line.end - line.begin);
    const bool line_feed = line.end[-1] == '\n';
    const bool dropped = in_block && length >= 2 && line.end[-2] == '\r';
    const bool full = length - (dropped ? 1 : 0) == k_line_limit;
    state->last_complete = line_feed || full;
    state->cut_candidate = full && !line_feed ? number : 0;
    image_inspection *const result = state->result;
    if (result->first_data_line == 0) {
        if (is_header_line(line)) {
            ++result->header_lines;
            if (std::memchr(line.begin, 0, length) != nullptr) {
                note(mistake_of(state, mistake_kind::zero_byte), number);
            }
            if (std::memchr(line.begin, '\r', length - (dropped ? 2 : 0)) != nullptr) {
                note(mistake_of(state, mistake_kind::carriage_return), number);
            }
            return;
        }
        result->first_data_line = number;
    }
    const unsigned char *const readable = padded_end(&reader, line);
    data_line_facts facts = examine_data_line(line.begin, line.end, in_block, readable, k_any_rare_bytes);
    if (number == 1 && length >= 3 && std::memcmp(line.begin, "\xEF\xBB\xBF", 3) == 0) {
        // A byte-order mark is three bytes of the first field: where a
        // number follows it, a person sees that number and a read does not.
        note(mistake_of(state, mistake_kind::byte_order_mark), number);
        if (facts.tab) {
            // The pieces a tab splits off are counted again without the mark.
            note_tab_pieces(&facts, pieces_between_tabs(line.begin + 3, facts.text_end, readable));
        } else {
            facts.hidden += !holds_number(line.begin, readable) && holds_number(line.begin + 3, readable) ? 1 : 0;
        }
    }
    add_data_line(state, facts, number, readable);
}

} // namespace quor::inspection
