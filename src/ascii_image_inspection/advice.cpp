// SPDX-License-Identifier: MIT
// The advice: which counts read the most numbers, and what they leave out.
#include "advice.h"

#include <algorithm>

namespace quor::inspection {

namespace {

std::uint64_t earlier_line(std::uint64_t line, std::uint64_t other) {
    return line == 0 || (other != 0 && other < line) ? other : line;
}

// A read of `fields` fields per line: the numbers it stores, and the line
// of the first number it leaves out (0: none), those behind tabs and a
// byte-order mark included.
struct read_outcome {
    std::uint64_t numbers_read;
    std::uint64_t first_left_out_line;
};

read_outcome outcome_of(const number_places &places, const run_totals &counted, std::uint64_t fields) {
    read_outcome outcome{0, counted.hidden != 0 ? counted.first_hidden_line : 0};
    for (std::uint64_t count = 0; count <= k_max_fields; ++count) {
        outcome.numbers_read += places.whole_lines[count] * std::min(count, fields);
        outcome.numbers_read += count < fields ? places.numbers_at[count] : 0;
        if (count > fields && places.whole_lines[count] != 0) {
            outcome.first_left_out_line = earlier_line(outcome.first_left_out_line, places.first_whole_line[count]);
        }
        if (count >= fields && places.numbers_at[count] != 0) {
            outcome.first_left_out_line = earlier_line(outcome.first_left_out_line, places.first_line_at[count]);
        }
    }
    return outcome;
}

// Whether a kind, where it occurs, keeps any counts from reading the file
// as it is meant: all but lines after the data, which are never read. (A
// tab is listed only where it splits a cell.)
bool blocks(std::int32_t kind) { return kind != mistake_kind::trailing_lines; }

// The listed mistake that blocks first.
void find_blocking_mistake(const image_inspection &result, advice_facts *advice) {
    for (std::int32_t kind = 1; kind < static_cast<std::int32_t>(k_mistake_kinds); ++kind) {
        const mistake_lines &where = result.mistakes[kind];
        if (where.lines != 0 && blocks(kind) &&
            (advice->blocking_line == 0 || where.first_line < advice->blocking_line)) {
            advice->blocking_kind = kind;
            advice->blocking_line = where.first_line;
        }
    }
}

// Whether every listed mistake but trailing lines is one that the fix
// mends by removing or marking lines, and one is listed.
bool only_lines_to_fix(const image_inspection &result) {
    bool any = false;
    for (std::int32_t kind = 1; kind < static_cast<std::int32_t>(k_mistake_kinds); ++kind) {
        if (result.mistakes[kind].lines == 0 || kind == mistake_kind::trailing_lines) {
            continue;
        }
        if (kind != mistake_kind::line_without_number && kind != mistake_kind::unmarked_header) {
            return false;
        }
        any = true;
    }
    return any;
}

// The counts of the fixed copy: its lines with a number, as many fields as
// their numbers need (no line gives too few: few_fields is not listed). A
// header line that holds a number in as many fields may be where that
// need comes from: then none are given.
void advise_fixed(const inspector &state, advice_facts *advice) {
    const image_inspection &result = *state.result;
    if (!only_lines_to_fix(result) || state.counted.totals.hidden != 0) {
        return;
    }
    const std::uint64_t fields = std::max<std::uint64_t>(state.places.max_needed, 1);
    const std::uint64_t header = mistake(result, mistake_kind::unmarked_header).lines;
    for (std::uint64_t k = 0; k < header && k < state.leading_count; ++k) {
        if (state.leading[k].with_number != 0 && state.leading[k].fields >= fields) {
            return;
        }
    }
    const std::uint64_t removed = mistake(result, mistake_kind::line_without_number).lines;
    advice->fixed_fields_per_line = fields;
    advice->fixed_data_line_count = state.counted.totals.lines - removed - header;
}

} // namespace

void advise(inspector *state) {
    image_inspection *const result = state->result;
    const run_totals &counted = state->counted.totals;
    advice_facts &advice = result->advice;
    advice.numbers = counted.fields - counted.fields_without_number + counted.hidden;
    // With nothing to read, no mistake keeps a read from reading it.
    if (counted.lines == 0 && !state->stopped_at_limit) {
        advice.advice = ASCII_IMAGE_ADVICE_NOTHING_TO_READ;
        return;
    }
    find_blocking_mistake(*result, &advice);
    if (state->stopped_at_limit || counted.lines > INT32_MAX ||
        mistake(*result, mistake_kind::decimal_comma).lines != 0) {
        advice.advice = ASCII_IMAGE_ADVICE_NO_COUNTS;
        return;
    }
    // Every counted line must give at least fields_per_line - 1 fields; as
    // many as the numbers need where they all do, else as many as they all
    // give.
    const std::uint64_t needed = std::max<std::uint64_t>(state->places.max_needed, 1);
    const std::uint64_t fit = counted.min_taken + 1;
    std::uint64_t fields = fit;
    if (needed <= fit) {
        fields = std::clamp(result->fields_per_line.most_common, needed, fit);
    }
    read_outcome outcome = outcome_of(state->places, counted, fields);
    advice.fields_per_line = fields;
    advice.data_line_count = counted.lines;
    // Where fewer fields than the numbers need are all that every line
    // gives, the lines before the first that gives too few may hold more
    // of the numbers: the better read is suggested.
    if (needed > fit) {
        const first_lines_taking &firsts = state->firsts;
        std::uint64_t first = 0;
        std::uint64_t taken = 0;
        for (std::uint64_t t = 0; t + 1 < needed; ++t) {
            if (firsts.first_line[t] != 0 && (first == 0 || firsts.first_line[t] < first)) {
                first = firsts.first_line[t];
                taken = t;
            }
        }
        if (first != 0 && firsts.numbers_before[taken] > outcome.numbers_read) {
            advice.fields_per_line = needed;
            advice.data_line_count = first - result->first_data_line;
            outcome.numbers_read = firsts.numbers_before[taken];
            outcome.first_left_out_line = firsts.next_numbered_line[taken];
            if (counted.hidden != 0 && counted.first_hidden_line < first) {
                outcome.first_left_out_line = counted.first_hidden_line;
                // What the lines before `first` hide stays hidden; only the
                // numbers a read stores count.
            }
        }
    }
    advice.numbers_read = outcome.numbers_read;
    advice.left_out_from_line = outcome.first_left_out_line;
    if (advice.blocking_line == 0 && outcome.numbers_read != advice.numbers) {
        // Not met so far: every loss comes from a listed mistake.
        advice.blocking_kind = mistake_kind::few_fields;
        advice.blocking_line = outcome.first_left_out_line;
    }
    advice.advice = advice.blocking_line == 0 ? ASCII_IMAGE_ADVICE_READS_ALL : ASCII_IMAGE_ADVICE_READS_PART;
    if (advice.advice == ASCII_IMAGE_ADVICE_READS_PART) {
        advise_fixed(*state, &advice);
    }
}

} // namespace quor::inspection
