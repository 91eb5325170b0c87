// SPDX-License-Identifier: MIT
// The tallies' work that is not on every line's way: merging runs, the
// first line of each kind, and the places of the numbers of a line whose
// fields do not all hold one.
#include "tallies.h"

#include "base/byte_class.h"
#include "text/field_splitter.h"

namespace quor::inspection {

// Adds the lines of `later` to `earlier`, and empties `later`.
void merge(data_run *earlier, data_run *later) {
    run_totals &to = earlier->totals;
    const run_totals &from = later->totals;
    to.first_line = to.lines == 0 ? from.first_line : to.first_line;
    to.lines += from.lines;
    to.first_hidden_line = to.hidden == 0 ? from.first_hidden_line : to.first_hidden_line;
    to.hidden += from.hidden;
    to.fields += from.fields;
    to.fields_without_number += from.fields_without_number;
    to.min_fields = std::min(to.min_fields, from.min_fields);
    to.max_fields = std::max(to.max_fields, from.max_fields);
    to.min_taken = std::min(to.min_taken, from.min_taken);
    if (to.first_change_line == 0) {
        to.first_change_line = from.first_change_line;
    }
    merge(&to.tab, from.tab);
    merge(&to.decimal_comma, from.decimal_comma);
    merge(&to.delimiter_comma, from.delimiter_comma);
    for (std::size_t k = 0; k < later->field_counts_seen_count; ++k) {
        const std::uint16_t count = later->field_counts_seen[k];
        if (earlier->lines_per_field_count[count] == 0) {
            earlier->field_counts_seen[earlier->field_counts_seen_count++] = count;
        }
        earlier->lines_per_field_count[count] += later->lines_per_field_count[count];
        later->lines_per_field_count[count] = 0;
    }
    later->field_counts_seen_count = 0;
    later->totals = run_totals{};
}

// The field count most lines have; of two held by as many lines, the larger.
std::uint64_t most_common_field_count(const data_run &run) {
    std::uint64_t best = 0;
    for (std::size_t count = 0; count <= k_max_fields; ++count) {
        if (run.lines_per_field_count[count] >= run.lines_per_field_count[best]) {
            best = count;
        }
    }
    return best;
}

// Lines without a number among the counted ones are likely mistakes, but
// for those before the first line with a number: those are the first data
// lines, a header the inspection names on its own.
void merge_waiting_lines(inspector *state) {
    // The first data lines are judged at the end, with the header they may
    // belong to (note_leading_lines_without_number).
    const std::uint64_t leading_end = state->result->first_data_line + k_leading_lines;
    const std::uint64_t first = std::max(state->waiting.totals.first_line, leading_end);
    const std::uint64_t end = state->waiting.totals.first_line + state->waiting.totals.lines;
    if (first < end) {
        merge(mistake_of(state, mistake_kind::line_without_number), mistake_lines{first, end - first});
    }
    merge(&state->counted, &state->waiting);
}

// `numbers`: the numbers of the data lines before `line`.
void note_first_line_taking(first_lines_taking *firsts, std::uint64_t taken, std::uint64_t line,
                            std::uint64_t numbers) {
    firsts->first_line[taken] = line;
    firsts->numbers_before[taken] = numbers;
    firsts->waiting[firsts->waiting_count++] = static_cast<std::uint16_t>(taken);
}

void resolve_next_numbered_line(first_lines_taking *firsts, std::uint64_t line) {
    for (std::size_t k = 0; k < firsts->waiting_count; ++k) {
        firsts->next_numbered_line[firsts->waiting[k]] = line;
    }
    firsts->waiting_count = 0;
}

// The places of the numbers of any other line with a number: its fields
// again, as examine_data_line splits them.
void place_numbers_one_by_one(inspector *state, const data_line_facts &facts, std::uint64_t line,
                              const unsigned char *readable) {
    number_places *const places = &state->places;
    note_line_taking(state, facts.taken, line);
    if (places->lines_taking[facts.taken]++ == 0) {
        places->first_line_taking[facts.taken] = line;
    }
    std::uint64_t place = 0;
    std::uint64_t needed = 0;
    for (const unsigned char *p = facts.begin;;) {
        p = skip_delimiters(p);
        if (p >= facts.content_end || has_class(*p, k_content_end) || (p[0] == '\r' && p[1] == '\n')) {
            break;
        }
        if (holds_number(p, readable)) {
            places->first_line_at[place] = places->numbers_at[place]++ == 0 ? line : places->first_line_at[place];
            needed = place + 1;
        }
        ++place;
        p = find_field_end(p);
    }
    places->max_needed = std::max(places->max_needed, needed);
}

// The first line of a field count whose fields all hold a number.
void note_first_whole_line(inspector *state, std::uint64_t fields, std::uint64_t line) {
    state->places.first_whole_line[fields] = line;
    state->places.max_needed = std::max(state->places.max_needed, fields);
    note_line_taking(state, fields, line);
}

// Adds the waiting lines as add_data_line adds each of them.
void add_repeated_lines(inspector *state, repeated_lines *repeated) {
    const std::uint64_t lines = repeated->lines;
    const std::uint64_t fields = repeated->fields;
    run_totals &totals = state->counted.totals;
    state->result->lines += lines;
    totals.lines += lines;
    totals.fields += lines * fields;
    totals.delimiter_comma.lines += repeated->delimiter_comma_lines;
    totals.decimal_comma.lines += repeated->decimal_comma_lines;
    state->counted.lines_per_field_count[fields] += lines;
    state->places.whole_lines[fields] += lines;
    state->numbered_lines_by_fields[fields] += lines;
    *repeated = repeated_lines{fields, 0, 0, 0};
}

// Adds the lines like the one before them that wait, before a line that
// is not part of a run of whole lines.
void add_waiting_repeated_lines(inspector *state) {
    if (state->repeated.lines != 0) {
        add_repeated_lines(state, &state->repeated);
    }
    state->repeated.fields = 0;
}

void note_empty_cell_lines(inspector *state, std::uint64_t fields, std::uint64_t first_line, std::uint64_t lines) {
    merge(&state->empty_cells_by_fields[fields], mistake_lines{first_line, lines});
}

void note_odd_cells(inspector *state, const data_line_facts &facts, bool empty_cell, std::uint64_t line) {
    if (empty_cell) {
        note(&state->empty_cells_by_fields[facts.fields], line);
    }
    if (facts.text_after_number) {
        note(mistake_of(state, mistake_kind::text_after_number), line);
    }
}

} // namespace quor::inspection
