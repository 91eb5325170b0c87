// SPDX-License-Identifier: MIT
// The tallies of an inspection: what the data lines seen so far hold, run
// by run (lines without a number wait until a line with one comes), where
// their numbers stand, the first lines that hold few fields, and the lines
// like the one before them that the word road adds at once. Both roads add
// their lines here; findings.cpp and advice.cpp read the totals at the end.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_TALLIES_H
#define QUOR_ASCII_IMAGE_INSPECTION_TALLIES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/inline_hints.h"
#include "binary_bytes.h"
#include "image_inspection.h"
#include "kernel/batch_kernel_sets.h"
#include "line_facts.h"

namespace quor::inspection {

enum mistake_kind : std::int32_t {
    tab = ASCII_IMAGE_MISTAKE_TAB,
    decimal_comma = ASCII_IMAGE_MISTAKE_DECIMAL_COMMA,
    unmarked_header = ASCII_IMAGE_MISTAKE_UNMARKED_HEADER,
    carriage_return = ASCII_IMAGE_MISTAKE_CARRIAGE_RETURN,
    end_of_file_byte = ASCII_IMAGE_MISTAKE_END_OF_FILE_BYTE,
    zero_byte = ASCII_IMAGE_MISTAKE_ZERO_BYTE,
    cut_line = ASCII_IMAGE_MISTAKE_CUT_LINE,
    trailing_lines = ASCII_IMAGE_MISTAKE_TRAILING_LINES,
    byte_order_mark = ASCII_IMAGE_MISTAKE_BYTE_ORDER_MARK,
    line_without_number = ASCII_IMAGE_MISTAKE_LINE_WITHOUT_NUMBER,
    few_fields = ASCII_IMAGE_MISTAKE_FEW_FIELDS,
    input_limit = ASCII_IMAGE_MISTAKE_INPUT_LIMIT,
    empty_cell = ASCII_IMAGE_MISTAKE_EMPTY_CELL,
    text_after_number = ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER,
    not_text = ASCII_IMAGE_MISTAKE_NOT_TEXT,
};

inline void note(mistake_lines *mistake, std::uint64_t line) {
    if (mistake->lines++ == 0) {
        mistake->first_line = line;
    }
}

// Adds the lines of `later` to `earlier`.
inline void merge(mistake_lines *earlier, const mistake_lines &later) {
    if (earlier->lines == 0) {
        earlier->first_line = later.first_line;
    }
    earlier->lines += later.lines;
}

// The facts of a run of data lines. Lines without a number wait in a run of
// their own until a line with a number comes: only then are they counted
// (trailing lines never are).
struct run_totals {
    std::uint64_t lines = 0;
    std::uint64_t fields = 0;
    std::uint64_t fields_without_number = 0;
    std::uint64_t min_fields = UINT64_MAX;
    std::uint64_t max_fields = 0;
    std::uint64_t min_taken = UINT64_MAX;
    std::uint64_t first_change_line = 0;
    std::uint64_t first_line = 0;
    std::uint64_t hidden = 0; // numbers after tabs and behind a byte-order mark
    std::uint64_t first_hidden_line = 0;
    mistake_lines tab{};
    // Lines that look written with decimal commas, and lines with a comma
    // used as a delimiter. Only whether there is one of the second matters:
    // once there is, both may stop counting (runs of whole lines no longer
    // look at commas), for no decimal comma is listed then.
    mistake_lines decimal_comma{};
    mistake_lines delimiter_comma{};
};

struct data_run {
    run_totals totals;
    std::uint64_t lines_per_field_count[k_max_fields + 1];
    std::uint16_t field_counts_seen[k_max_fields + 1]; // the nonzero entries above
    std::size_t field_counts_seen_count;
};

QUOR_ALWAYS_INLINE void add_line(data_run *run, const data_line_facts &facts, std::uint64_t line,
                                 std::uint64_t first_fields) {
    run_totals &totals = run->totals;
    totals.first_line = totals.lines++ == 0 ? line : totals.first_line;
    if (facts.hidden != 0) {
        totals.first_hidden_line = totals.hidden == 0 ? line : totals.first_hidden_line;
        totals.hidden += facts.hidden;
    }
    totals.fields += facts.fields;
    totals.fields_without_number += facts.fields - facts.with_number;
    totals.min_fields = std::min(totals.min_fields, facts.fields);
    totals.max_fields = std::max(totals.max_fields, facts.fields);
    totals.min_taken = std::min(totals.min_taken, facts.taken);
    if (totals.first_change_line == 0 && facts.fields != first_fields) {
        totals.first_change_line = line;
    }
    if (facts.tab_splits) {
        note(&totals.tab, line);
    }
    if (looks_decimal_comma(facts)) {
        note(&totals.decimal_comma, line);
    }
    if (facts.delimiter_comma) {
        note(&totals.delimiter_comma, line);
    }
    if (run->lines_per_field_count[facts.fields]++ == 0) {
        run->field_counts_seen[run->field_counts_seen_count++] = static_cast<std::uint16_t>(facts.fields);
    }
}

// Adds the lines of `later` to `earlier`, and empties `later`.
QUOR_NEVER_INLINE void merge(data_run *earlier, data_run *later);

// The field count most lines have; of two held by as many lines, the larger.
std::uint64_t most_common_field_count(const data_run &run);

// The first data lines, which may be a header without '#' or '*'.
inline constexpr std::size_t k_leading_lines = 8;
// The mistakes of a cell are judged once the header is known: a header
// line holds no cells.
struct leading_line {
    std::uint64_t fields;
    std::uint64_t with_number;
    bool empty_cell;
    bool text_after_number;
};

// Where the numbers of the counted data lines stand, for the numbers that
// a read with fewer fields than some lines hold leaves out. Only lines with
// a number are tallied here (they are counted at once): a line whose fields
// all hold one by its field count, any other by the place of each number.
struct number_places {
    std::uint64_t max_needed;                          // the most fields a line's numbers need
    std::uint64_t whole_lines[k_max_fields + 1];       // lines of n fields, each with a number
    std::uint64_t first_whole_line[k_max_fields + 1];  // the first such line
    std::uint64_t numbers_at[k_max_fields + 1];        // numbers in field n of the other lines
    std::uint64_t first_line_at[k_max_fields + 1];     // the first line with one there
    std::uint64_t lines_taking[k_max_fields + 2];      // the other lines, by the fields a read takes
    std::uint64_t first_line_taking[k_max_fields + 2]; // the first such line
};

// Where a read of every number would first fail, for a read of the lines
// before it: of every data line (counted or not), the first of which a read
// takes n fields, the numbers of the lines before it, and the first line
// with a number from it on.
struct first_lines_taking {
    std::uint64_t first_line[k_max_fields + 2];
    std::uint64_t numbers_before[k_max_fields + 2];
    std::uint64_t next_numbered_line[k_max_fields + 2];
    std::uint16_t waiting[k_max_fields + 2]; // entries whose next_numbered_line is not found yet
    std::size_t waiting_count;
};

// Most data lines are like the line before them: as many fields, each
// with a number, and nothing else to note but commas of a kind that an
// earlier line has shown. Once the first data lines are kept (they may be
// a header), such a line changes only counts that the lines before it have
// already started: the first line of each kind, the smallest and largest
// counts and every first line stay as they are. A run of them is added at
// once.
struct repeated_lines {
    std::uint64_t fields; // 0: no line of a run is like the last one added
    std::uint64_t lines;  // lines like it, waiting to be added
    std::uint64_t delimiter_comma_lines;
    std::uint64_t decimal_comma_lines;
};

struct inspector {
    image_inspection *result;
    first_lines_taking firsts;
    data_run counted;
    data_run waiting; // data lines without a number since the last line with one
    number_places places;
    leading_line leading[k_leading_lines];
    std::size_t leading_count = 0;
    std::uint64_t bytes = 0; // the bytes of the lines taken so far
    bool regular = true;     // a disk file: read to its end, whatever its size
    bool stopped_at_limit = false;
    bool not_text = false; // the first bytes are those of a compressed or binary file
    text_sample sample;    // of the first bytes
    std::uint64_t first_fields = 0;
    bool first_has_number = false;
    std::uint64_t cut_candidate = 0;                         // a line of k_line_limit bytes without a line feed
    bool last_complete = true;                               // the last line ended in a line feed or was full
    bool by_index = true;                                    // runs of whole lines from the field index
    batch_kernel_choice kernels = batch_kernel_choice::none; // the set that finds the field index's byte masks
    repeated_lines repeated{};                               // from one run of whole lines into the next
    // A run of delimiters that may be an empty cell is one only where the
    // numbers visibly move (its line has fewer fields than most) or the
    // file separates its fields by one such delimiter alone: both known at
    // the end, from these.
    std::uint8_t separators = 0; // of every data line, as separator_bit marks them
    mistake_lines empty_cells_by_fields[k_max_fields + 1]{};
    std::uint64_t numbered_lines_by_fields[k_max_fields + 1]{}; // the lines a fix keeps
};

inline mistake_lines *mistake_of(inspector *state, mistake_kind kind) {
    return &state->result->mistakes[static_cast<std::size_t>(kind)];
}

// Counts the next line; a full line without a line feed before it was cut.
inline std::uint64_t start_line(inspector *state) {
    if (state->cut_candidate != 0) {
        note(mistake_of(state, mistake_kind::cut_line), state->cut_candidate);
        state->cut_candidate = 0;
    }
    return ++state->result->lines;
}

// Lines without a number among the counted ones are likely mistakes, but
// for those before the first line with a number: those are the first data
// lines, a header the inspection names on its own.
QUOR_NEVER_INLINE void merge_waiting_lines(inspector *state);

// `numbers`: the numbers of the data lines before `line`.
QUOR_NEVER_INLINE void note_first_line_taking(first_lines_taking *firsts, std::uint64_t taken, std::uint64_t line,
                                              std::uint64_t numbers);

QUOR_NEVER_INLINE void resolve_next_numbered_line(first_lines_taking *firsts, std::uint64_t line);

// Called before `line` is added to the counted lines, whose numbers are
// then those of every data line before it (the waiting ones have none).
QUOR_ALWAYS_INLINE void note_line_taking(inspector *state, std::uint64_t taken, std::uint64_t line) {
    if (state->firsts.first_line[taken] == 0) {
        const run_totals &counted = state->counted.totals;
        note_first_line_taking(&state->firsts, taken, line, counted.fields - counted.fields_without_number);
    }
}

// The places of the numbers of any other line with a number: its fields
// again, as examine_data_line splits them.
QUOR_NEVER_INLINE void place_numbers_one_by_one(inspector *state, const data_line_facts &facts, std::uint64_t line,
                                                const unsigned char *readable);

// The first line of a field count whose fields all hold a number.
QUOR_NEVER_INLINE void note_first_whole_line(inspector *state, std::uint64_t fields, std::uint64_t line);

// `lines` lines of `fields` fields from `first_line` on, added at once,
// hold a run of delimiters that may be an empty cell.
QUOR_NEVER_INLINE void note_empty_cell_lines(inspector *state, std::uint64_t fields, std::uint64_t first_line,
                                             std::uint64_t lines);

QUOR_NEVER_INLINE void note_odd_cells(inspector *state, const data_line_facts &facts, bool empty_cell,
                                      std::uint64_t line);

// Most lines cost one count here: the first of each field count is noted.
QUOR_ALWAYS_INLINE void place_numbers(inspector *state, const data_line_facts &facts, std::uint64_t line,
                                      const unsigned char *readable) {
    if (facts.with_number != facts.fields || facts.taken != facts.fields) {
        place_numbers_one_by_one(state, facts, line, readable);
    } else if (state->places.whole_lines[facts.fields]++ == 0) {
        note_first_whole_line(state, facts.fields, line);
    }
}

QUOR_ALWAYS_INLINE void add_data_line(inspector *state, const data_line_facts &facts, std::uint64_t line,
                                      const unsigned char *readable) {
    if (facts.zero_byte) {
        note(mistake_of(state, mistake_kind::zero_byte), line);
    }
    if (facts.carriage_return) {
        note(mistake_of(state, mistake_kind::carriage_return), line);
    }
    if (line == state->result->first_data_line) {
        state->first_fields = facts.fields;
        state->first_has_number = facts.with_number != 0;
    }
    state->separators = static_cast<std::uint8_t>(state->separators | facts.separators);
    // Empty cells matter only where a number comes after them.
    const bool empty_cell = facts.empty_cell && facts.with_number != 0;
    if (state->leading_count < k_leading_lines) {
        state->leading[state->leading_count++] =
            leading_line{facts.fields, facts.with_number, empty_cell, facts.text_after_number};
    } else if (empty_cell || facts.text_after_number) {
        note_odd_cells(state, facts, empty_cell, line);
    }
    first_lines_taking &firsts = state->firsts;
    if (facts.with_number == 0) {
        note_line_taking(state, facts.taken, line);
        add_line(&state->waiting, facts, line, state->first_fields);
        return;
    }
    if (state->waiting.totals.lines != 0) {
        merge_waiting_lines(state);
    }
    place_numbers(state, facts, line, readable);
    ++state->numbered_lines_by_fields[facts.fields];
    add_line(&state->counted, facts, line, state->first_fields);
    if (firsts.waiting_count != 0) {
        resolve_next_numbered_line(&firsts, line);
    }
}

QUOR_ALWAYS_INLINE bool is_repeated_line(const inspector &state, const repeated_lines &repeated,
                                         const data_line_facts &facts) {
    const run_totals &totals = state.counted.totals;
    return facts.fields == repeated.fields && facts.with_number == facts.fields && facts.taken == facts.fields &&
           facts.hidden == 0 && !facts.zero_byte && !facts.carriage_return && !facts.tab && !facts.empty_cell &&
           !facts.text_after_number && (!facts.delimiter_comma || totals.delimiter_comma.lines != 0) &&
           (!looks_decimal_comma(facts) || totals.decimal_comma.lines != 0);
}

// Adds the waiting lines as add_data_line adds each of them.
QUOR_NEVER_INLINE void add_repeated_lines(inspector *state, repeated_lines *repeated);

// Adds the lines like the one before them that wait, before a line that
// is not part of a run of whole lines.
void add_waiting_repeated_lines(inspector *state);

// Adds a line of a run of whole lines, where it can as one more of the
// lines like the one before it.
QUOR_ALWAYS_INLINE void add_run_line(inspector *state, repeated_lines *repeated, const data_line_facts &facts,
                                     const unsigned char *readable) {
    if (repeated->fields != 0 && is_repeated_line(*state, *repeated, facts)) {
        ++repeated->lines;
        repeated->delimiter_comma_lines += facts.delimiter_comma ? 1 : 0;
        repeated->decimal_comma_lines += looks_decimal_comma(facts) ? 1 : 0;
        return;
    }
    if (repeated->lines != 0) {
        add_repeated_lines(state, repeated);
    }
    add_data_line(state, facts, start_line(state), readable);
    // A line with a number and all its fields taken starts the counts that
    // the lines like it add to.
    const bool starts = facts.with_number == facts.fields && facts.taken == facts.fields;
    repeated->fields = state->leading_count == k_leading_lines && starts ? facts.fields : 0;
}

} // namespace quor::inspection

#endif
