// SPDX-License-Identifier: MIT
// The findings: the report's counts and mistakes from the tallies.
#include "findings.h"

#include <algorithm>

#include "advice.h"

namespace quor::inspection {

namespace {

// The lines of `kind` among the first counted data lines, past the
// `header` lines, before those found while reading.
template <class line_test>
void note_leading_lines(inspector *state, std::uint64_t header, mistake_kind kind, line_test holds) {
    mistake_lines early{};
    const std::uint64_t counted = std::min<std::uint64_t>(state->leading_count, state->counted.totals.lines);
    for (std::uint64_t k = header; k < counted; ++k) {
        if (holds(state->leading[k])) {
            note(&early, state->result->first_data_line + k);
        }
    }
    mistake_lines *const later = mistake_of(state, kind);
    if (early.lines != 0) {
        early.lines += later->lines;
        *later = early;
    }
}

// How many of the first data lines look like a header without '#' or '*':
// each, up to the first that does not, holds no number, or holds a field
// without one and is unlike the next line (another field count, or a
// number in at most half its fields where the next line has one in each).
std::uint64_t unmarked_header_lines(const inspector &state) {
    std::size_t count = 0;
    for (; count + 1 < state.leading_count; ++count) {
        const leading_line &line = state.leading[count];
        const leading_line &next = state.leading[count + 1];
        const bool unlike =
            line.fields != next.fields || (next.with_number == next.fields && 2 * line.with_number <= line.fields);
        if (line.with_number != 0 && !(line.with_number < line.fields && unlike)) {
            break;
        }
    }
    return std::min<std::uint64_t>(count, state.counted.totals.lines);
}

// Lines with a number of which a read takes fewer than `fields` - 1 fields:
// a read of `fields` fields fails on them.
mistake_lines lines_with_few_fields(const number_places &places, std::uint64_t fields) {
    mistake_lines few{};
    for (std::uint64_t taken = 0; taken + 1 < fields && taken <= k_max_fields + 1; ++taken) {
        for (const mistake_lines lines : {mistake_lines{places.first_line_taking[taken], places.lines_taking[taken]},
                                          mistake_lines{places.first_whole_line[taken], places.whole_lines[taken]}}) {
            if (lines.lines != 0) {
                merge(&few, lines);
                few.first_line = std::min(few.first_line, lines.first_line);
            }
        }
    }
    return few;
}

// The field count most data lines with a number past the `header` lines
// have: the lines a fix keeps as they are (it removes the others, and marks
// the header). Of two held by as many lines, the larger.
std::uint64_t most_common_cell_count(const inspector &state, std::uint64_t header) {
    std::uint64_t best = 0;
    std::uint64_t best_lines = 0;
    for (std::uint64_t fields = 0; fields <= k_max_fields; ++fields) {
        std::uint64_t lines = state.numbered_lines_by_fields[fields];
        for (std::uint64_t k = 0; k < header; ++k) {
            const leading_line &line = state.leading[k];
            lines -= line.fields == fields && line.with_number != 0 ? 1 : 0;
        }
        if (lines >= best_lines && lines != 0) {
            best = fields;
            best_lines = lines;
        }
    }
    return best;
}

// The empty cells past the first data lines, from their lines by field count.
mistake_lines later_empty_cells(const inspector &state) {
    mistake_lines cells{};
    for (std::uint64_t fields = 0; fields <= k_max_fields; ++fields) {
        const mistake_lines &lines = state.empty_cells_by_fields[fields];
        if (lines.lines != 0 && is_empty_cell(*state.result, fields)) {
            const std::uint64_t first =
                cells.lines == 0 ? lines.first_line : std::min(cells.first_line, lines.first_line);
            merge(&cells, lines);
            cells.first_line = first;
        }
    }
    return cells;
}

} // namespace

void finish(inspector *state, bool ended_by_end_of_file_byte) {
    add_waiting_repeated_lines(state);
    image_inspection *const result = state->result;
    if (state->not_text) {
        // What a reader makes of a compressed or binary file says nothing
        // of it: it is named as what it is, and nothing else.
        *result = image_inspection{};
        note(&result->mistakes[mistake_kind::not_text], 1);
        result->advice.advice = ASCII_IMAGE_ADVICE_NO_COUNTS;
        result->advice.blocking_kind = mistake_kind::not_text;
        result->advice.blocking_line = 1;
        return;
    }
    const run_totals &counted = state->counted.totals;
    result->data_lines = counted.lines;
    result->trailing_lines = state->waiting.totals.lines;
    result->fields = counted.fields;
    result->fields_without_number = counted.fields_without_number;
    mistake_lines *const mistakes = result->mistakes;
    mistakes[mistake_kind::tab] = counted.tab;
    // A comma used as a delimiter anywhere says that commas are delimiters
    // in this file, not decimal points.
    if (counted.delimiter_comma.lines == 0) {
        mistakes[mistake_kind::decimal_comma] = counted.decimal_comma;
    }
    if (ended_by_end_of_file_byte) {
        const std::uint64_t line = result->lines + (state->last_complete ? 1 : 0);
        note(&mistakes[mistake_kind::end_of_file_byte], line);
    }
    if (state->stopped_at_limit) {
        note(&mistakes[mistake_kind::input_limit], result->lines + 1);
    }
    if (result->trailing_lines != 0) {
        mistake_lines &trailing = mistakes[mistake_kind::trailing_lines];
        trailing.first_line = result->lines - result->trailing_lines + 1;
        trailing.lines = result->trailing_lines;
    }
    if (counted.lines != 0) {
        const std::uint64_t header = unmarked_header_lines(*state);
        if (header != 0) {
            mistakes[mistake_kind::unmarked_header] = mistake_lines{result->first_data_line, header};
        }
        note_leading_lines(state, header, mistake_kind::line_without_number,
                           [](const leading_line &line) { return line.with_number == 0; });
        result->cell_separator = only_separator(state->separators);
        result->fields_per_line.most_common = most_common_field_count(state->counted);
        result->cell_fields = most_common_cell_count(*state, header);
        mistakes[mistake_kind::empty_cell] = later_empty_cells(*state);
        note_leading_lines(state, header, mistake_kind::empty_cell, [result](const leading_line &line) {
            return line.empty_cell && is_empty_cell(*result, line.fields);
        });
        note_leading_lines(state, header, mistake_kind::text_after_number,
                           [](const leading_line &line) { return line.text_after_number; });
        mistakes[mistake_kind::few_fields] = lines_with_few_fields(state->places, state->places.max_needed);
        fields_per_line_facts &fields = result->fields_per_line;
        fields.first = state->first_fields;
        fields.min = counted.min_fields;
        fields.max = counted.max_fields;
        fields.first_change_line = counted.first_change_line;
    }
    advise(state);
}

} // namespace quor::inspection
