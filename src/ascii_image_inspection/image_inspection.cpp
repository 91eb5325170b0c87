// SPDX-License-Identifier: MIT
#include "image_inspection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "base/bit_scan.h"
#include "base/byte_class.h"
#include "base/inline_hints.h"
#include "kernel/batch_kernel_sets.h"
#include "kernel/instruction_set.h"
#if QUOR_USE_AVX512
#endif
#include "kernel/word_digits.h"
#include "number/convert_field.h"
#include "platform/file_source.h"
#include "text/field_index.h"
#include "text/field_splitter.h"
#include "text/header_line.h"
#include "text/line_reader.h"

namespace quor {
namespace {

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
};

// A line of at most k_line_limit bytes has at most this many fields: one
// byte each, a delimiter between two.
constexpr std::size_t k_max_fields = (k_line_limit + 1) / 2;

constexpr bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

void note(mistake_lines *mistake, std::uint64_t line) {
    if (mistake->lines++ == 0) {
        mistake->first_line = line;
    }
}

// Adds the lines of `later` to `earlier`.
void merge(mistake_lines *earlier, const mistake_lines &later) {
    if (earlier->lines == 0) {
        earlier->first_line = later.first_line;
    }
    earlier->lines += later.lines;
}

// Which bytes that need a look of their own a stretch of lines may hold.
// A run of whole lines is searched for them once, as a whole, so that the
// many lines that hold none cost no search of their own.
struct rare_bytes {
    bool zero;
    bool carriage_return;
    bool tab;
};

constexpr rare_bytes k_any_rare_bytes{true, true, true};

rare_bytes find_rare_bytes(const unsigned char *begin, const unsigned char *end) {
    const auto length = static_cast<std::size_t>(end - begin);
    return rare_bytes{std::memchr(begin, 0, length) != nullptr, std::memchr(begin, '\r', length) != nullptr,
                      std::memchr(begin, '\t', length) != nullptr};
}

// What a data line holds. Counts are of the fields of its text (its content
// without the final line feed, and without the carriage return that the
// translation drops before it).
struct data_line_facts {
    const unsigned char *end;         // just past the line
    const unsigned char *begin;       // the line's first byte
    const unsigned char *content_end; // the line feed or zero byte that ends its content
    std::uint64_t hidden;             // numbers a person sees that no field of a read begins with (after a tab)
    std::uint64_t fields;
    std::uint64_t taken;       // fields a read takes: a lone line feed too
    std::uint64_t with_number; // fields that hold a number
    bool zero_byte;
    bool carriage_return; // one that the translation keeps
    bool tab;
    bool digit_comma;     // a comma alone between two digits
    bool plain_separator; // delimiters without a comma between two fields
    bool delimiter_comma; // any other comma
};

// Lanes of `word` equal to `byte`: the top bit of each such lane set. Lanes
// above the first such lane may be set too (a borrow), never below it.
constexpr std::uint64_t lanes_equal(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (0x0101010101010101U * byte);
    return (x - 0x0101010101010101U) & ~x & 0x8080808080808080U;
}

// The end of the field at `field`, as skip_field_rest finds it (the first
// delimiter, line feed or zero byte), eight bytes at a time: a field that
// ends within its first word costs no loop. The padding after the block and
// after a copied line makes every word readable.
const unsigned char *find_field_end(const unsigned char *field) {
    for (const unsigned char *p = field;; p += 8) {
        const std::uint64_t word = load_word(p);
        const std::uint64_t ends = lanes_equal(word, ' ') | lanes_equal(word, ',') | lanes_equal(word, ';') |
                                   lanes_equal(word, ':') | lanes_equal(word, '\n') | lanes_equal(word, 0);
        if (ends != 0) {
            return p + lowest_set_bit(ends) / 8;
        }
    }
}

// A field that starts with a digit, or with a sign and a digit, holds a
// number; every other one is asked of the conversion itself.
QUOR_NEVER_INLINE bool converts_to_number(const unsigned char *field, const unsigned char *readable) {
    double value = 0;
    return convert_field(field, readable, &value).stored;
}

QUOR_ALWAYS_INLINE bool holds_number(const unsigned char *field, const unsigned char *readable) {
    // The sign is stepped over without a branch: signed and unsigned fields
    // come mixed in many files.
    const bool sign = field[0] == '-' || field[0] == '+';
    return is_digit(field[sign ? 1 : 0]) || converts_to_number(field, readable);
}

// The numbers of [begin, end) that only a split at tabs too would find: of
// the pieces between delimiters and tabs, those that hold a number (after
// white space of their own), less the `with_number` fields that do.
std::uint64_t numbers_after_tabs(const unsigned char *begin, const unsigned char *end, const unsigned char *readable,
                                 std::uint64_t with_number) {
    std::uint64_t pieces = 0;
    for (const unsigned char *p = begin; p < end;) {
        if (has_class(*p, k_delimiter) || *p == '\t') {
            ++p;
            continue;
        }
        const unsigned char *const piece = p;
        while (p < end && !has_class(*p, k_delimiter) && *p != '\t') {
            ++p;
        }
        const unsigned char *start = piece;
        while (start < p && *start >= 0x0A && *start <= 0x0D) {
            ++start;
        }
        pieces += start < p && holds_number(start, readable) ? 1 : 0;
    }
    return pieces > with_number ? pieces - with_number : 0;
}

// Looks at the delimiters [run, field) that stand between two fields, or
// before the first (`after_field` false) or after the last (`field` at the
// content's end).
void note_delimiters(data_line_facts *facts, const unsigned char *run, const unsigned char *field, bool after_field,
                     bool before_field) {
    const auto length = static_cast<std::size_t>(field - run);
    if (length == 1 && *run != ',') {
        facts->plain_separator = facts->plain_separator || (after_field && before_field);
        return;
    }
    // Mostly a comma and a space: a call to memchr costs more than the look.
    const bool comma = std::find(run, field, ',') != field;
    const bool between_digits = length == 1 && after_field && before_field && is_digit(run[-1]) && is_digit(*field);
    facts->digit_comma = facts->digit_comma || between_digits;
    facts->delimiter_comma = facts->delimiter_comma || (comma && !between_digits);
    facts->plain_separator = facts->plain_separator || (!comma && after_field && before_field);
}

// Splits the data line at `begin` as the reader does: fields are runs of
// bytes without a delimiter, up to the content's end (a line feed or a zero
// byte). `line_end`, when known, is just past the line; otherwise the line
// lies in the block and ends at its line feed. A line in the block keeps the
// carriage return before its line feed that the translation drops; a line
// in the line buffer was copied through the translation.
data_line_facts examine_data_line(const unsigned char *begin, const unsigned char *line_end, bool in_block,
                                  const unsigned char *readable, const rare_bytes &rare) {
    data_line_facts facts{};
    const unsigned char *p = begin;
    const unsigned char *last_field_end = nullptr;
    bool trailing_run = false;
    for (;;) {
        const unsigned char *const run = p;
        p = skip_delimiters(p);
        const bool dropped_return = in_block && p[0] == '\r' && p[1] == '\n';
        const bool at_end = has_class(*p, k_content_end) || dropped_return;
        if (p != run) {
            note_delimiters(&facts, run, p, last_field_end != nullptr, !at_end);
            trailing_run = at_end;
        }
        if (at_end) {
            p += dropped_return ? 1 : 0;
            break;
        }
        facts.with_number += holds_number(p, readable) ? 1 : 0;
        ++facts.fields;
        last_field_end = p = find_field_end(p);
        if (has_class(*p, k_content_end)) {
            break;
        }
    }
    // p is at the content's end: the line feed, or a zero byte.
    facts.begin = begin;
    facts.content_end = p;
    facts.zero_byte = *p == 0 && rare.zero && (line_end == nullptr || p != line_end);
    const bool content_line_feed = *p == '\n';
    const unsigned char *line_feed = p;
    if (facts.zero_byte) {
        line_feed = line_end != nullptr ? line_end - 1 : static_cast<const unsigned char *>(std::memchr(p, '\n', 4096));
    }
    facts.end = line_end != nullptr ? line_end : line_feed + 1;
    const bool lone_line_feed = content_line_feed && (facts.fields == 0 || trailing_run);
    facts.taken = facts.fields + (lone_line_feed ? 1 : 0);
    // The text ends at the zero byte, or before the line feed and the
    // carriage return dropped before it.
    const bool dropped = in_block && *line_feed == '\n' && line_feed != begin && line_feed[-1] == '\r';
    const unsigned char *const text_end = facts.zero_byte ? p : content_line_feed ? line_feed - (dropped ? 1 : 0) : p;
    if (rare.tab) {
        facts.tab = std::memchr(begin, '\t', static_cast<std::size_t>(text_end - begin)) != nullptr;
        facts.hidden = facts.tab ? numbers_after_tabs(begin, text_end, readable, facts.with_number) : 0;
    }
    if (rare.carriage_return) {
        const unsigned char *const kept_end = dropped ? line_feed - 1 : facts.end;
        facts.carriage_return = std::memchr(begin, '\r', static_cast<std::size_t>(kept_end - begin)) != nullptr;
    }
    return facts;
}

// A comma alone between two digits, where other delimiters or tabs stand
// between the fields.
QUOR_ALWAYS_INLINE bool looks_decimal_comma(const data_line_facts &facts) {
    return facts.digit_comma && (facts.plain_separator || facts.tab);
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
    if (facts.tab) {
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
QUOR_NEVER_INLINE void merge(data_run *earlier, data_run *later) {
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

// The first data lines, which may be a header without '#' or '*'.
inline constexpr std::size_t k_leading_lines = 8;
struct leading_line {
    std::uint64_t fields;
    std::uint64_t with_number;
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
    std::uint64_t first_fields = 0;
    bool first_has_number = false;
    std::uint64_t cut_candidate = 0;                         // a line of k_line_limit bytes without a line feed
    bool last_complete = true;                               // the last line ended in a line feed or was full
    bool by_index = true;                                    // runs of whole lines from the field index
    batch_kernel_choice kernels = batch_kernel_choice::none; // the set that finds the field index's byte masks
    repeated_lines repeated{};                               // from one run of whole lines into the next
};

mistake_lines *mistake_of(inspector *state, mistake_kind kind) {
    return &state->result->mistakes[static_cast<std::size_t>(kind)];
}

// Counts the next line; a full line without a line feed before it was cut.
std::uint64_t start_line(inspector *state) {
    if (state->cut_candidate != 0) {
        note(mistake_of(state, mistake_kind::cut_line), state->cut_candidate);
        state->cut_candidate = 0;
    }
    return ++state->result->lines;
}

// Lines without a number among the counted ones are likely mistakes, but
// for those before the first line with a number: those are the first data
// lines, a header the inspection names on its own.
QUOR_NEVER_INLINE void merge_waiting_lines(inspector *state) {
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
QUOR_NEVER_INLINE void note_first_line_taking(first_lines_taking *firsts, std::uint64_t taken, std::uint64_t line,
                                              std::uint64_t numbers) {
    firsts->first_line[taken] = line;
    firsts->numbers_before[taken] = numbers;
    firsts->waiting[firsts->waiting_count++] = static_cast<std::uint16_t>(taken);
}

QUOR_NEVER_INLINE void resolve_next_numbered_line(first_lines_taking *firsts, std::uint64_t line) {
    for (std::size_t k = 0; k < firsts->waiting_count; ++k) {
        firsts->next_numbered_line[firsts->waiting[k]] = line;
    }
    firsts->waiting_count = 0;
}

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
QUOR_NEVER_INLINE void note_first_whole_line(inspector *state, std::uint64_t fields, std::uint64_t line) {
    state->places.first_whole_line[fields] = line;
    state->places.max_needed = std::max(state->places.max_needed, fields);
    note_line_taking(state, fields, line);
}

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
    if (state->leading_count < k_leading_lines) {
        state->leading[state->leading_count++] = leading_line{facts.fields, facts.with_number};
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
    add_line(&state->counted, facts, line, state->first_fields);
    if (firsts.waiting_count != 0) {
        resolve_next_numbered_line(&firsts, line);
    }
}

QUOR_ALWAYS_INLINE bool is_repeated_line(const inspector &state, const repeated_lines &repeated,
                                         const data_line_facts &facts) {
    const run_totals &totals = state.counted.totals;
    return facts.fields == repeated.fields && facts.with_number == facts.fields && facts.taken == facts.fields &&
           facts.hidden == 0 && !facts.zero_byte && !facts.carriage_return && !facts.tab &&
           (!facts.delimiter_comma || totals.delimiter_comma.lines != 0) &&
           (!looks_decimal_comma(facts) || totals.decimal_comma.lines != 0);
}

// Adds the waiting lines as add_data_line adds each of them.
QUOR_NEVER_INLINE void add_repeated_lines(inspector *state, repeated_lines *repeated) {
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

// A line that read_line yields: a header line, or a data line that is not
// part of a run of whole lines in the block.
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
        facts.hidden += !holds_number(line.begin, readable) && holds_number(line.begin + 3, readable) ? 1 : 0;
    }
    add_data_line(state, facts, number, readable);
}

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
    std::size_t words;
    bool zero;
    bool tab;
    bool carriage_return;
    bool lone_carriage_return; // one that no line feed follows
    bool comma;
};

// The bits at the line feeds of `line_feeds` whose line holds a bit of
// `marks` (none at a line feed): adding a mark to a line's run of ones in
// ~line_feeds carries into its line feed, once. `carry` takes a line from
// one word into the next.
//
// Carries are words of 0 or 1, summed without a branch: which way they go
// is a coin's toss in many files.
QUOR_ALWAYS_INLINE std::uint64_t add_with_carry(std::uint64_t a, std::uint64_t b, std::uint64_t *carry) {
    const std::uint64_t sum = a + b;
    const std::uint64_t total = sum + *carry;
    *carry = static_cast<std::uint64_t>(sum < a) | static_cast<std::uint64_t>(total < sum);
    return total;
}

QUOR_ALWAYS_INLINE std::uint64_t lines_holding(std::uint64_t marks, std::uint64_t line_feeds, std::uint64_t *carry) {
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
    std::uint64_t lone_returns = 0;
    std::uint64_t return_at_end = 0; // bit 0: the stretch before ends in a carriage return
    for (std::size_t w = 0; w < words; ++w) {
        const unsigned char *const p = begin + k_stretch_size * w;
        const byte_masks bytes = kernels::classify_stretch(p);
        const text_masks text = kernels::classify_text_stretch(p);
        const std::uint64_t kept = w + 1 < words ? ~std::uint64_t{0} : last_kept;
        index_stretch(&masks->index, w, bytes, kept, &boundary_before);
        raw->delimiters[w] = bytes.delimiters & kept;
        raw->digits[w] = text.digits & kept;
        raw->signs[w] = text.signs & kept;
        raw->commas[w] = text.commas & kept;
        zeros |= bytes.zeros & kept;
        tabs |= text.tabs & kept;
        returns |= text.carriage_returns & kept;
        commas |= text.commas & kept;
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
        masks->delimiter_comma_lines[w] = lines_holding(comma_bytes & ~digit_comma, line_feeds, &delimiter_comma_carry);
        masks->decimal_comma_lines[w] =
            lines_holding(digit_comma, line_feeds, &digit_comma_carry) & lines_holding(plain, line_feeds, &plain_carry);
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
QUOR_ALWAYS_INLINE bool add_repeated_word(const inspector &state, const run_masks &masks, std::size_t w,
                                          repeated_lines *repeated, std::uint64_t pattern, std::uint64_t *open) {
    const std::uint64_t line_feeds = masks.index.line_feeds[w];
    const std::uint64_t starts = masks.index.starts[w] & ~line_feeds;
    const run_totals &totals = state.counted.totals;
    const bool like = repeated->fields != 0 &&
                      (!commas || ((masks.delimiter_comma_lines[w] == 0 || totals.delimiter_comma.lines != 0) &&
                                   (masks.decimal_comma_lines[w] == 0 || totals.decimal_comma.lines != 0)));
    if (!kernels::lines_of_fields(starts, line_feeds, repeated->fields, pattern, open) || !like) {
        return false;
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
// each field are looked at for decimal commas. Returns the next line's
// start.
template <bool returns, bool commas>
QUOR_ALWAYS_INLINE std::size_t
inspect_indexed_line(inspector *state, repeated_lines *repeated, const field_index &index, const unsigned char *begin,
                     std::size_t line, const unsigned char *readable, bool lone_returns) {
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
            !add_repeated_word<kernels, commas>(*state, masks, w, &repeated, pattern, &open)) {
            while (line < next) {
                line = inspect_indexed_line<returns, commas>(state, &repeated, masks.index, begin, line, readable,
                                                             lone_returns);
            }
            open = static_cast<std::uint64_t>(kernels::count_bits(starts & ~up_to_last));
        }
        line = next;
    }
    state->repeated = repeated;
    state->last_complete = true;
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
        if (masks.zero || masks.tab) {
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
        lone |= portable_batch_kernels::lanes_equal(load_word(p), '\r') &
                ~portable_batch_kernels::lanes_equal(load_word(p + 1), '\n');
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
        line = inspect_indexed_line<returns, commas>(state, &repeated, index, begin, line, readable, lone_returns);
    }
    state->repeated = repeated;
    state->last_complete = true;
}

bool inspect_by_fields(inspector *state, const unsigned char *begin, const unsigned char *end,
                       const unsigned char *readable) {
    const auto length = static_cast<std::size_t>(end - begin);
    field_index index; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by find_field_index
    if (std::memchr(begin, '\t', length) != nullptr ||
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

bool inspect_indexed(inspector *state, const unsigned char *begin, const unsigned char *end,
                     const unsigned char *readable) {
    if (state->kernels != batch_kernel_choice::none) {
        return run_with_batch_kernels<run_inspection>(state->kernels, state, begin, end, readable);
    }
    return inspect_by_fields(state, begin, end, readable);
}

// The data lines of a run of whole lines in the block, [begin, end): each
// ends in its line feed, and holds at most k_line_limit bytes.
void inspect_run(inspector *state, const line_reader &reader, const unsigned char *begin, const unsigned char *end) {
    if (state->by_index && inspect_indexed(state, begin, end, reader.limit + k_padding)) {
        return;
    }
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

// How many of the first data lines look like a header without '#' or '*':
// each, up to the first that does not, holds no number, or holds a field
// without one and is unlike the next line (another field count, or a
// number in at most half its fields where the next line has one in each).
// The lines without a number among the first counted data lines, past the
// `header` lines, before those found while reading.
void note_leading_lines_without_number(inspector *state, std::uint64_t header) {
    mistake_lines early{};
    const std::uint64_t counted = std::min<std::uint64_t>(state->leading_count, state->counted.totals.lines);
    for (std::uint64_t k = header; k < counted; ++k) {
        if (state->leading[k].with_number == 0) {
            note(&early, state->result->first_data_line + k);
        }
    }
    mistake_lines *const later = mistake_of(state, mistake_kind::line_without_number);
    if (early.lines != 0) {
        early.lines += later->lines;
        *later = early;
    }
}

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
// as it is meant. Lines after the data are never read; a tab that hides no
// number changes no number.
bool blocks(std::int32_t kind, const run_totals &counted) {
    return kind != mistake_kind::trailing_lines && (kind != mistake_kind::tab || counted.hidden != 0);
}

void advise(inspector *state) {
    image_inspection *const result = state->result;
    const run_totals &counted = state->counted.totals;
    advice_facts &advice = result->advice;
    advice.numbers = counted.fields - counted.fields_without_number + counted.hidden;
    for (std::int32_t kind = 1; kind < static_cast<std::int32_t>(k_mistake_kinds); ++kind) {
        const mistake_lines &where = result->mistakes[kind];
        if (where.lines != 0 && blocks(kind, counted) &&
            (advice.blocking_line == 0 || where.first_line < advice.blocking_line)) {
            advice.blocking_kind = kind;
            advice.blocking_line = where.first_line;
        }
    }
    if (counted.lines == 0 && !state->stopped_at_limit) {
        advice.advice = ASCII_IMAGE_ADVICE_NOTHING_TO_READ;
        return;
    }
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
}

void finish(inspector *state, bool ended_by_end_of_file_byte) {
    add_waiting_repeated_lines(state);
    image_inspection *const result = state->result;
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
        note_leading_lines_without_number(state, header);
        mistakes[mistake_kind::few_fields] = lines_with_few_fields(state->places, state->places.max_needed);
        fields_per_line_facts &fields = result->fields_per_line;
        fields.first = state->first_fields;
        fields.most_common = most_common_field_count(state->counted);
        fields.min = counted.min_fields;
        fields.max = counted.max_fields;
        fields.first_change_line = counted.first_change_line;
    }
    advise(state);
}

// Whether the inspection stops: a pipe or device is read up to the input
// limit, and what it holds beyond that is not looked at.
bool at_input_limit(inspector *state, std::size_t bytes) {
    state->bytes += bytes;
    state->stopped_at_limit = !state->regular && state->bytes >= ASCII_IMAGE_INSPECTION_INPUT_LIMIT;
    return state->stopped_at_limit;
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
                const auto bytes = static_cast<std::size_t>(whole - reader.next);
                reader.next = whole;
                if (at_input_limit(&state, bytes)) {
                    break;
                }
                continue;
            }
        }
        if (!read_line(&reader, &line)) {
            break;
        }
        inspect_line(&state, reader, line);
        if (at_input_limit(&state, static_cast<std::size_t>(line.end - line.begin))) {
            break;
        }
    }
    finish(&state, reader.ended_by_end_of_file_byte);
    std::free(space);
    return true;
}

read_failure locate_failure(const char *path, std::int64_t fields_per_line, std::int64_t data_line_count) {
    file_source file{};
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &file)) {
        read_failure failure{};
        failure.status = ASCII_IMAGE_OPEN_FAILED;
        return failure;
    }
    const read_failure failure = locate_failure_source(file_byte_source(&file), fields_per_line, data_line_count);
    close_file_source(&file);
    return failure;
}

read_failure locate_failure_source(const byte_source &source, std::int64_t fields_per_line,
                                   std::int64_t data_line_count) {
    read_failure failure{};
    auto *reader = static_cast<line_reader *>(std::calloc(1, sizeof(line_reader)));
    if (reader == nullptr) {
        failure.status = ASCII_IMAGE_OPEN_FAILED;
        return failure;
    }
    start_line_reader(reader, source);
    line_view line{};
    std::uint64_t number = 0;
    failure.status = ASCII_IMAGE_NO_DATA_LINE;
    while (read_line(reader, &line)) {
        ++number;
        if (!is_header_line(line)) {
            failure.status = ASCII_IMAGE_OK;
            break;
        }
    }
    for (std::int64_t data_line = 0; failure.status == ASCII_IMAGE_OK && data_line < data_line_count; ++data_line) {
        if (data_line != 0 && !read_line(reader, &line)) {
            failure = read_failure{ASCII_IMAGE_SHORT_FILE, static_cast<std::uint64_t>(data_line), number + 1, 0, 0};
            break;
        }
        number += data_line != 0 ? 1 : 0;
        if (fields_per_line <= 1) {
            continue;
        }
        const bool in_block = line.begin != reader->line_buffer;
        const data_line_facts facts =
            examine_data_line(line.begin, line.end, in_block, padded_end(reader, line), k_any_rare_bytes);
        const auto needed = static_cast<std::uint64_t>(fields_per_line - 1);
        if (facts.taken < needed) {
            failure = read_failure{ASCII_IMAGE_MISSING_FIELD, static_cast<std::uint64_t>(data_line), number,
                                   facts.taken, needed};
        }
    }
    std::free(reader);
    return failure;
}

} // namespace quor
