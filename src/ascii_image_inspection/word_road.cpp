// SPDX-License-Identifier: MIT
// The word road: a run of whole lines from the masks of its 64-byte words.
// A word whose lines each hold as many fields as the line before, each with
// a number, and no comma of a kind not seen before, is added at once by its
// bits (lines_of_fields, on AVX-512 by BMI2's bit extraction); the lines of
// any other word field by field from the field index. Where no batch kernel
// set runs, every line goes field by field from the index alone.
#include <cstring>

#include "base/bit_scan.h"
#include "base/byte_class.h"
#include "base/byte_lanes.h"
#include "cell_checks.h"
#include "kernel/batch_kernel_sets.h"
#include "roads.h"
#include "text/field_index.h"

namespace quor::inspection {

namespace {

// The delimiters that end at `end` (a field's start, or the text's end) on
// the line that starts at `line`, as note_delimiters looks at them. Mostly
// one delimiter between two fields.
QUOR_ALWAYS_INLINE void note_delimiters_before(data_line_facts *facts, const unsigned char *line,
                                               const unsigned char *end, bool before_field) {
    if (before_field && end - line >= 2 && !has_class(end[-2], k_delimiter)) {
        // Without a branch on the delimiter: files that mix them mix them
        // from field to field.
        const bool comma = end[-1] == ',';
        const unsigned digits_around = static_cast<unsigned>(is_digit(end[-2])) & static_cast<unsigned>(is_digit(*end));
        const bool between_digits = (static_cast<unsigned>(comma) & digits_around) != 0;
        facts->plain_separator = facts->plain_separator | !comma;
        facts->digit_comma = facts->digit_comma | between_digits;
        facts->delimiter_comma = facts->delimiter_comma | (comma & !between_digits);
        return;
    }
    const unsigned char *run = end;
    while (run != line && has_class(run[-1], k_delimiter)) {
        --run;
    }
    if (run != end) {
        note_delimiters(facts, run, end, run != line, before_field);
    }
}

// What a run of whole lines holds, for the whole run at once: the field
// index, and for each line, at the bit of its line feed, the commas that
// make it unlike the lines that are added by the word (add_repeated_word).
struct run_masks {
    field_index index;
    std::uint64_t delimiter_comma_lines[k_run_stretches + 1];
    std::uint64_t decimal_comma_lines[k_run_stretches + 1]; // as looks_decimal_comma says
    std::uint64_t empty_cell_lines[k_run_stretches + 1];    // lines with an empty cell before a field
    std::size_t words;
    bool zero;
    bool tab;
    bool carriage_return;
    bool lone_carriage_return; // one that no line feed follows
    bool comma;
    bool other_separator; // a semicolon or a colon
    bool odd_cells;       // cell_checks found a cell that may be odd
};

// The bits at the line feeds of `line_feeds` whose line holds a bit of
// `marks` (none at a line feed): adding a mark to a line's run of ones in
// ~line_feeds carries into its line feed, once. `carry` takes a line from
// one word into the next.
//
// Carries are words of 0 or 1, summed without a branch (add_with_carry):
// which way they go is a coin's toss in many files.
QUOR_ALWAYS_INLINE std::uint64_t line_feeds_of_marked_lines(std::uint64_t marks, std::uint64_t line_feeds,
                                                            std::uint64_t *carry) {
    return add_with_carry(~line_feeds, marks, carry) & line_feeds;
}

// The bit after each run of `run` bits that holds a bit of `marks` (each
// a bit of `run`): the same carry along a run of delimiters.
QUOR_ALWAYS_INLINE std::uint64_t after_runs_holding(std::uint64_t marks, std::uint64_t run, std::uint64_t *carry) {
    return add_with_carry(run, marks, carry) & ~run;
}

// The raw masks of every stretch of the run, and a zero word after them.
struct stretch_masks {
    std::uint64_t delimiters[k_run_stretches + 1];
    std::uint64_t digits[k_run_stretches + 1];
    std::uint64_t signs[k_run_stretches + 1];
    std::uint64_t commas[k_run_stretches + 1];
};

// Fills `masks` for the whole lines [begin, end), the 63 bytes after `end`
// readable, as find_field_index fills the field index.
template <class kernels>
QUOR_ALWAYS_INLINE void find_run_masks(const unsigned char *begin, const unsigned char *end, run_masks *masks,
                                       stretch_masks *raw) {
    const auto length = static_cast<std::size_t>(end - begin);
    const std::size_t words = stretches_of(length);
    const std::uint64_t last_kept = kept_of_last_stretch(length);
    std::uint64_t boundary_before = k_boundary_before_run;
    std::uint64_t zeros = 0;
    std::uint64_t tabs = 0;
    std::uint64_t returns = 0;
    std::uint64_t commas = 0;
    std::uint64_t other_separators = 0;
    std::uint64_t lone_returns = 0;
    std::uint64_t return_at_end = 0; // bit 0: the stretch before ends in a carriage return
    cell_checks cells;
    std::uint64_t empty_cell_carry = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const unsigned char *const p = begin + k_stretch_size * w;
        const byte_masks bytes = kernels::classify_stretch(p);
        const text_masks text = kernels::classify_text_stretch(p);
        const std::uint64_t kept = w + 1 < words ? ~std::uint64_t{0} : last_kept;
        index_stretch(&masks->index, w, bytes, kept, &boundary_before);
        const std::uint64_t moved_starts = check_cells(&cells, bytes, text, kept);
        masks->empty_cell_lines[w] =
            (moved_starts | empty_cell_carry) == 0
                ? 0
                : line_feeds_of_marked_lines(moved_starts, bytes.line_feeds & kept, &empty_cell_carry);
        raw->delimiters[w] = bytes.delimiters & kept;
        raw->digits[w] = text.digits & kept;
        raw->signs[w] = text.signs & kept;
        raw->commas[w] = text.commas & kept;
        zeros |= bytes.zeros & kept;
        tabs |= text.tabs & kept;
        returns |= text.carriage_returns & kept;
        commas |= text.commas & kept;
        other_separators |= bytes.delimiters & ~text.spaces & ~text.commas & kept;
        // A carriage return at bit 63 is followed by the next stretch's
        // first byte (the run ends in a line feed, so there is one).
        const std::uint64_t carriage_returns = text.carriage_returns & kept;
        lone_returns |= (carriage_returns & ~(bytes.line_feeds >> 1) & ~(std::uint64_t{1} << 63)) |
                        (return_at_end & ~bytes.line_feeds & 1);
        return_at_end = carriage_returns >> 63;
    }
    end_index(&masks->index, words);
    raw->delimiters[words] = 0;
    raw->digits[words] = 0;
    raw->signs[words] = 0;
    raw->commas[words] = 0;
    masks->words = words;
    masks->zero = zeros != 0;
    masks->tab = tabs != 0;
    masks->carriage_return = returns != 0;
    masks->lone_carriage_return = lone_returns != 0;
    masks->comma = commas != 0;
    masks->other_separator = other_separators != 0;
    masks->odd_cells = cells.odd != 0;
}

// The comma facts of each line that add_repeated_word reads: by bits,
// what note_delimiters finds delimiter by delimiter.
QUOR_ALWAYS_INLINE void find_comma_masks(run_masks *masks, const stretch_masks &raw) {
    std::uint64_t delimiter_comma_carry = 0;
    std::uint64_t digit_comma_carry = 0;
    std::uint64_t plain_carry = 0;
    std::uint64_t after_field_carry = 0;
    std::uint64_t comma_run_carry = 0;
    std::uint64_t field_byte_before = 0; // bit 63: the byte before the word is a field's
    std::uint64_t digit_before = 0;      // bit 63: it is a digit
    for (std::size_t w = 0; w < masks->words; ++w) {
        const std::uint64_t starts = masks->index.starts[w];
        const std::uint64_t line_feeds = masks->index.line_feeds[w];
        const std::uint64_t digits = raw.digits[w];
        const std::uint64_t digit_after = (digits >> 1) | (raw.digits[w + 1] << 63);
        const std::uint64_t delimiters = raw.delimiters[w];
        const std::uint64_t comma_bytes = raw.commas[w];
        const std::uint64_t field_bytes = ~delimiters & ~line_feeds;
        // A comma alone between two digits; any other one is a delimiter.
        const std::uint64_t digit_comma = comma_bytes & ((digits << 1) | (digit_before >> 63)) & digit_after;
        // A run of delimiters without a comma, a field before it and a
        // field after it.
        const std::uint64_t first_after_field = delimiters & ((field_bytes << 1) | (field_byte_before >> 63));
        const std::uint64_t after_field = after_runs_holding(first_after_field, delimiters, &after_field_carry);
        const std::uint64_t after_comma = after_runs_holding(comma_bytes, delimiters, &comma_run_carry);
        const std::uint64_t plain = after_field & ~after_comma & starts & ~line_feeds;
        masks->delimiter_comma_lines[w] =
            line_feeds_of_marked_lines(comma_bytes & ~digit_comma, line_feeds, &delimiter_comma_carry);
        masks->decimal_comma_lines[w] = line_feeds_of_marked_lines(digit_comma, line_feeds, &digit_comma_carry) &
                                        line_feeds_of_marked_lines(plain, line_feeds, &plain_carry);
        field_byte_before = field_bytes;
        digit_before = digits;
    }
}

// Adds the lines that end in word `w` of the run, which hold no field that
// may lack a number and no lone line feed, as lines like the one before
// them where they are: each holds `repeated->fields` fields and no comma
// of a kind not seen before. Sets *open to the starts of the line that goes
// on into the next word, whatever it returns.
//
// `pattern` is the set's line_pattern of the repeated field count.
template <class kernels, bool commas>
QUOR_ALWAYS_INLINE bool add_repeated_word(inspector *state, const run_masks &masks, std::size_t w,
                                          repeated_lines *repeated, std::uint64_t pattern, std::uint64_t *open) {
    const std::uint64_t line_feeds = masks.index.line_feeds[w];
    const std::uint64_t starts = masks.index.starts[w] & ~line_feeds;
    const run_totals &totals = state->counted.totals;
    const bool like = repeated->fields != 0 &&
                      (!commas || ((masks.delimiter_comma_lines[w] == 0 || totals.delimiter_comma.lines != 0) &&
                                   (masks.decimal_comma_lines[w] == 0 || totals.decimal_comma.lines != 0)));
    if (!kernels::lines_of_fields(starts, line_feeds, repeated->fields, pattern, open) || !like) {
        return false;
    }
    const std::uint64_t empty_cells = masks.empty_cell_lines[w];
    if (empty_cells != 0) {
        // Whether their runs are empty cells is known at the end: they are
        // tallied by field count, as add_data_line tallies them.
        const std::uint64_t before = line_feeds & ((empty_cells & (~empty_cells + 1)) - 1);
        note_empty_cell_lines(state, repeated->fields,
                              state->result->lines + repeated->lines + 1 +
                                  static_cast<std::uint64_t>(kernels::count_bits(before)),
                              static_cast<std::uint64_t>(kernels::count_bits(empty_cells)));
    }
    repeated->lines += static_cast<std::uint64_t>(kernels::count_bits(line_feeds));
    if (commas) {
        repeated->delimiter_comma_lines +=
            static_cast<std::uint64_t>(kernels::count_bits(masks.delimiter_comma_lines[w]));
        repeated->decimal_comma_lines += static_cast<std::uint64_t>(kernels::count_bits(masks.decimal_comma_lines[w]));
    }
    return true;
}

// The data line that starts at byte `line` of a run of whole lines that the
// field index describes: its fields are the index's starts up to its line
// feed, a start at the line feed itself being the lone line feed of a line
// that ends in a delimiter (or of a blank line). With `returns`, the run
// holds carriage returns: a start at the one the translation drops before a
// line feed is that lone line feed too. With `commas`, the delimiters before
// each field are looked at for decimal commas. `empty_cell_lines`, where
// known, marks the line feeds of lines with an empty cell before a field
// (the road by fields alone takes no run that holds one). Returns the next
// line's start.
template <bool returns, bool commas>
QUOR_ALWAYS_INLINE std::size_t inspect_indexed_line(inspector *state, repeated_lines *repeated,
                                                    const field_index &index, const unsigned char *begin,
                                                    std::size_t line, const unsigned char *readable, bool lone_returns,
                                                    const std::uint64_t *empty_cell_lines) {
    data_line_facts facts{};
    const unsigned char *const line_begin = begin + line;
    bool lone_line_feed = false;
    std::size_t from = line;
    for (;; from += 64) {
        std::uint64_t starts = bits_from(index.starts, from);
        const std::uint64_t line_feeds = bits_from(index.line_feeds, from);
        // The starts up to and including the line's line feed.
        const std::uint64_t lowest_line_feed = line_feeds & (~line_feeds + 1);
        starts &= line_feeds == 0 ? ~std::uint64_t{0} : lowest_line_feed | (lowest_line_feed - 1);
        lone_line_feed = (starts & lowest_line_feed) != 0;
        starts &= ~lowest_line_feed;
        for (; starts != 0; starts &= starts - 1) {
            const unsigned char *const field = begin + from + lowest_set_bit(starts);
            if (returns && field[0] == '\r' && field[1] == '\n') {
                lone_line_feed = true;
                continue;
            }
            ++facts.fields;
            facts.with_number += holds_number(field, readable) ? 1 : 0;
            if (commas) {
                note_delimiters_before(&facts, line_begin, field, true);
            }
        }
        if (line_feeds != 0) {
            from += static_cast<std::size_t>(lowest_set_bit(line_feeds));
            break;
        }
    }
    const unsigned char *const line_feed = begin + from;
    const bool dropped = returns && line_feed != line_begin && line_feed[-1] == '\r';
    const unsigned char *const text_end = line_feed - (dropped ? 1 : 0);
    if (returns && lone_returns) {
        facts.carriage_return =
            std::memchr(line_begin, '\r', static_cast<std::size_t>(text_end - line_begin)) != nullptr;
    }
    if (commas && lone_line_feed) {
        note_delimiters_before(&facts, line_begin, text_end, false);
    }
    facts.taken = facts.fields + (lone_line_feed ? 1 : 0);
    facts.empty_cell = empty_cell_lines != nullptr && ((empty_cell_lines[from / 64] >> (from % 64)) & 1) != 0;
    facts.begin = line_begin;
    facts.content_end = line_feed;
    add_run_line(state, repeated, facts, readable);
    return from + 1;
}

// The data lines of a run of whole lines from its masks: a word whose lines
// are all like the ones before them is added at once, by its bits; the
// lines of any other word one by one.
//
// A field may lack a number where its first byte is no digit, nor a sign
// before one (the conversion decides); a start at a line feed is a lone line
// feed; both are looked at line by line.
template <class kernels, bool returns, bool commas>
QUOR_ALWAYS_INLINE void inspect_indexed_run(inspector *state, const run_masks &masks, const stretch_masks &raw,
                                            const unsigned char *begin, const unsigned char *readable) {
    const bool lone_returns = returns && masks.lone_carriage_return;
    repeated_lines repeated = state->repeated;
    std::size_t line = 0;
    std::uint64_t open = 0;     // the starts of the line at `line` in the words before
    std::uint64_t odd_open = 0; // its starts there that may lack a number
    std::uint64_t pattern_fields = 0;
    std::uint64_t pattern = kernels::line_pattern(0);
    for (std::size_t w = 0; w < masks.words; ++w) {
        const std::uint64_t starts = masks.index.starts[w];
        const std::uint64_t line_feeds = masks.index.line_feeds[w];
        const std::uint64_t digits = raw.digits[w];
        const std::uint64_t digit_after = (digits >> 1) | (raw.digits[w + 1] << 63);
        const std::uint64_t odd = starts & ~(digits | (raw.signs[w] & digit_after));
        if (line_feeds == 0) {
            open += static_cast<std::uint64_t>(kernels::count_bits(starts));
            odd_open |= odd;
            continue;
        }
        const int last = 63 - zeros_above_highest_bit(line_feeds);
        const std::size_t next = k_stretch_size * w + static_cast<std::size_t>(last) + 1;
        const std::uint64_t up_to_last = (std::uint64_t{2} << last) - 1;
        const bool odd_lines = (odd_open | (odd & up_to_last)) != 0;
        odd_open = odd & ~up_to_last;
        if (repeated.fields != pattern_fields) {
            pattern_fields = repeated.fields;
            pattern = kernels::line_pattern(pattern_fields);
        }
        if (lone_returns || odd_lines ||
            !add_repeated_word<kernels, commas>(state, masks, w, &repeated, pattern, &open)) {
            while (line < next) {
                line = inspect_indexed_line<returns, commas>(state, &repeated, masks.index, begin, line, readable,
                                                             lone_returns, masks.empty_cell_lines);
            }
            open = static_cast<std::uint64_t>(kernels::count_bits(starts & ~up_to_last));
        }
        line = next;
    }
    state->repeated = repeated;
    state->last_complete = true;
}

// Adds the delimiters other than spaces of the run [begin, end) to the
// file's: semicolons and colons are told apart only while the file may yet
// separate its fields by one delimiter alone.
void note_run_separators(inspector *state, const unsigned char *begin, const unsigned char *end, bool comma,
                         bool other) {
    unsigned seen = state->separators | (comma ? k_comma_bit : 0U);
    if (other && (seen & (seen - 1)) == 0) {
        const auto length = static_cast<std::size_t>(end - begin);
        seen |= std::memchr(begin, ';', length) != nullptr ? k_semicolon_bit : 0U;
        seen |= std::memchr(begin, ':', length) != nullptr ? k_colon_bit : 0U;
    }
    state->separators = static_cast<std::uint8_t>(seen);
}

// The data lines of a run of whole lines, from its masks; false where they
// do not describe it (a tab, or a zero byte, which hides the rest of its
// line), and it is inspected line by line.
struct run_inspection {
    template <class kernels>
    QUOR_ALWAYS_INLINE static bool with(inspector *state, const unsigned char *begin, const unsigned char *end,
                                        const unsigned char *readable) {
        run_masks masks;   // NOLINT(cppcoreguidelines-pro-type-member-init): filled below
        stretch_masks raw; // NOLINT(cppcoreguidelines-pro-type-member-init): filled below
        find_run_masks<kernels>(begin, end, &masks, &raw);
        note_run_separators(state, begin, end, masks.comma, masks.other_separator);
        if (masks.zero || masks.tab || masks.odd_cells) {
            return false;
        }
        // Once a counted line has a comma used as a delimiter, commas are
        // delimiters in this file (finish lists no decimal commas): no
        // later comma changes the report, and none is looked at.
        if (masks.comma && state->counted.totals.delimiter_comma.lines == 0) {
            find_comma_masks(&masks, raw);
            masks.carriage_return ? inspect_indexed_run<kernels, true, true>(state, masks, raw, begin, readable)
                                  : inspect_indexed_run<kernels, false, true>(state, masks, raw, begin, readable);
        } else {
            masks.carriage_return ? inspect_indexed_run<kernels, true, false>(state, masks, raw, begin, readable)
                                  : inspect_indexed_run<kernels, false, false>(state, masks, raw, begin, readable);
        }
        return true;
    }
};

// Whether [begin, end) holds a carriage return that no line feed follows;
// the byte at `end` is readable. In a file of CR LF lines every line has a
// carriage return: one pass over the run spares each line a search.
bool holds_lone_carriage_return(const unsigned char *begin, const unsigned char *end) {
    const unsigned char *p = begin;
    // The word at p and the word at p + 1: lane i of the second holds the
    // byte after lane i of the first.
    std::uint64_t lone = 0;
    for (; end - p >= 8; p += 8) {
        lone |= lanes_equal(load_word(p), '\r') & ~lanes_equal(load_word(p + 1), '\n');
    }
    if (lone != 0) {
        return true;
    }
    for (; p != end; ++p) {
        if (p[0] == '\r' && p[1] != '\n') {
            return true;
        }
    }
    return false;
}

// The data lines of a run of whole lines from the field index alone, field
// by field: where no batch kernel set runs, the text masks would cost more
// than they spare (the x86-64 baseline has no POPCNT).
template <bool returns, bool commas>
void inspect_run_by_fields(inspector *state, const field_index &index, const unsigned char *begin,
                           const unsigned char *end, const unsigned char *readable, bool lone_returns) {
    const auto length = static_cast<std::size_t>(end - begin);
    repeated_lines repeated = state->repeated;
    for (std::size_t line = 0; line < length;) {
        line = inspect_indexed_line<returns, commas>(state, &repeated, index, begin, line, readable, lone_returns,
                                                     nullptr);
    }
    state->repeated = repeated;
    state->last_complete = true;
}

// Whether [begin, end) may hold an odd cell (cell_checks.h), for the road
// that finds no text masks.
bool holds_odd_cells(const unsigned char *begin, const unsigned char *end) {
    const auto length = static_cast<std::size_t>(end - begin);
    const std::size_t words = stretches_of(length);
    cell_checks cells;
    std::uint64_t moved_starts = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const unsigned char *const p = begin + k_stretch_size * w;
        const std::uint64_t kept = w + 1 < words ? ~std::uint64_t{0} : kept_of_last_stretch(length);
        moved_starts |= check_cells(&cells, baseline_batch_kernels::classify_stretch(p),
                                    baseline_batch_kernels::classify_text_stretch(p), kept);
    }
    return (cells.odd | moved_starts) != 0;
}

bool inspect_by_fields(inspector *state, const unsigned char *begin, const unsigned char *end,
                       const unsigned char *readable) {
    const auto length = static_cast<std::size_t>(end - begin);
    field_index index; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by find_field_index
    note_run_separators(state, begin, end, std::memchr(begin, ',', length) != nullptr, true);
    if (std::memchr(begin, '\t', length) != nullptr || holds_odd_cells(begin, end) ||
        !find_field_index(begin, end, &index, baseline_batch_kernels::classify_stretch)) {
        return false;
    }
    // As in run_inspection: no look at commas once one is a delimiter.
    const bool commas = state->counted.totals.delimiter_comma.lines == 0 && std::memchr(begin, ',', length) != nullptr;
    if (std::memchr(begin, '\r', length) != nullptr) {
        const bool lone = holds_lone_carriage_return(begin, end);
        commas ? inspect_run_by_fields<true, true>(state, index, begin, end, readable, lone)
               : inspect_run_by_fields<true, false>(state, index, begin, end, readable, lone);
    } else {
        commas ? inspect_run_by_fields<false, true>(state, index, begin, end, readable, false)
               : inspect_run_by_fields<false, false>(state, index, begin, end, readable, false);
    }
    return true;
}

} // namespace

bool inspect_indexed(inspector *state, const unsigned char *begin, const unsigned char *end,
                     const unsigned char *readable) {
    if (state->kernels != batch_kernel_choice::none) {
        return run_with_batch_kernels<run_inspection>(state->kernels, state, begin, end, readable);
    }
    return inspect_by_fields(state, begin, end, readable);
}

} // namespace quor::inspection
