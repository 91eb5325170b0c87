// SPDX-License-Identifier: MIT
#include "image_inspection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bit_scan.h"
#include "base/byte_class.h"
#include "base/inline_hints.h"
#include "kernel/batch_kernel_sets.h"
#include "kernel/word_digits.h"
#include "number/convert_field.h"
#include "platform/file_source.h"
#include "text/field_index.h"
#include "text/field_splitter.h"
#include "text/header_line.h"
#include "text/line_reader.h"

namespace quor {
namespace {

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

// What a run of whole lines holds beyond what the field index tells. A tab
// sends the run line by line; a zero byte too (find_field_index refuses
// it). Carriage returns and commas are looked at from each field's start.
struct run_bytes {
    bool tab;
    bool carriage_return;
    bool comma;
};

// The high bit of each byte of `word` that equals `byte`, and no other
// bit: exact for every byte, with no carry from one byte into the next.
constexpr std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t differ = word ^ (0x0101010101010101ULL * byte);
    return ~(((differ & low_seven) + low_seven) | differ | low_seven);
}

// Whether [begin, end) holds a carriage return that no line feed follows;
// the byte at `end` is readable. In a file of CR LF lines every line has a
// carriage return: one pass over the run spares each line a search.
bool holds_lone_carriage_return(const unsigned char *begin, const unsigned char *end) {
    const unsigned char *p = begin;
    // The word at p and the word at p + 1: lane i of the second holds the
    // byte after lane i of the first.
    std::uint64_t lone = 0;
    for (; end - p >= 8; p += 8) {
        lone |= bytes_equal_to(load_word(p), '\r') & ~bytes_equal_to(load_word(p + 1), '\n');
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

run_bytes find_run_bytes(const unsigned char *begin, const unsigned char *end) {
    const auto length = static_cast<std::size_t>(end - begin);
    return run_bytes{std::memchr(begin, '\t', length) != nullptr, std::memchr(begin, '\r', length) != nullptr,
                     std::memchr(begin, ',', length) != nullptr};
}

rare_bytes find_rare_bytes(const unsigned char *begin, const unsigned char *end) {
    const auto length = static_cast<std::size_t>(end - begin);
    return rare_bytes{std::memchr(begin, 0, length) != nullptr, std::memchr(begin, '\r', length) != nullptr,
                      std::memchr(begin, '\t', length) != nullptr};
}

// What a data line holds. Counts are of the fields of its text (its content
// without the final line feed, and without the carriage return that the
// translation drops before it).
struct data_line_facts {
    const unsigned char *end; // just past the line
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
    const bool comma = std::memchr(run, ',', length) != nullptr;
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
    }
    if (rare.carriage_return) {
        const unsigned char *const kept_end = dropped ? line_feed - 1 : facts.end;
        facts.carriage_return = std::memchr(begin, '\r', static_cast<std::size_t>(kept_end - begin)) != nullptr;
    }
    return facts;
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
    mistake_lines tab{};
    mistake_lines decimal_comma{};   // lines that look written with decimal commas
    mistake_lines delimiter_comma{}; // lines with a comma used as a delimiter
};

struct data_run {
    run_totals totals;
    std::vector<std::uint64_t> lines_per_field_count = std::vector<std::uint64_t>(k_max_fields + 1);
    std::vector<std::uint16_t> field_counts_seen; // the nonzero entries above
};

QUOR_ALWAYS_INLINE void add_line(data_run *run, const data_line_facts &facts, std::uint64_t line,
                                 std::uint64_t first_fields) {
    run_totals &totals = run->totals;
    ++totals.lines;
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
    if (facts.digit_comma && (facts.plain_separator || facts.tab)) {
        note(&totals.decimal_comma, line);
    }
    if (facts.delimiter_comma) {
        note(&totals.delimiter_comma, line);
    }
    if (run->lines_per_field_count[facts.fields]++ == 0) {
        run->field_counts_seen.push_back(static_cast<std::uint16_t>(facts.fields));
    }
}

// Adds the lines of `later` to `earlier`, and empties `later`.
QUOR_NEVER_INLINE void merge(data_run *earlier, data_run *later) {
    run_totals &to = earlier->totals;
    const run_totals &from = later->totals;
    to.lines += from.lines;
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
    for (const std::uint16_t count : later->field_counts_seen) {
        if (earlier->lines_per_field_count[count] == 0) {
            earlier->field_counts_seen.push_back(count);
        }
        earlier->lines_per_field_count[count] += later->lines_per_field_count[count];
        later->lines_per_field_count[count] = 0;
    }
    later->field_counts_seen.clear();
    later->totals = run_totals{};
}

// The field count most lines have; of two held by as many lines, the larger.
std::uint64_t most_common_field_count(const data_run &run) {
    std::uint64_t best = 0;
    for (std::size_t count = 0; count < run.lines_per_field_count.size(); ++count) {
        if (run.lines_per_field_count[count] >= run.lines_per_field_count[best]) {
            best = count;
        }
    }
    return best;
}

struct inspector {
    image_inspection *result;
    data_run counted;
    data_run waiting; // data lines without a number since the last line with one
    std::uint64_t first_fields = 0;
    bool first_has_number = false;
    std::uint64_t cut_candidate = 0;                         // a line of k_line_limit bytes without a line feed
    bool last_complete = true;                               // the last line ended in a line feed or was full
    bool by_index = true;                                    // runs of whole lines from the field index
    batch_kernel_choice kernels = batch_kernel_choice::none; // the set that finds the field index's byte masks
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

QUOR_ALWAYS_INLINE void add_data_line(inspector *state, const data_line_facts &facts, std::uint64_t line) {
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
    if (facts.with_number == 0) {
        add_line(&state->waiting, facts, line, state->first_fields);
        return;
    }
    if (state->waiting.totals.lines != 0) {
        merge(&state->counted, &state->waiting);
    }
    add_line(&state->counted, facts, line, state->first_fields);
}

// A line that read_line yields: a header line, or a data line that is not
// part of a run of whole lines in the block.
void inspect_line(inspector *state, const line_reader &reader, const line_view &line) {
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
    const data_line_facts facts =
        examine_data_line(line.begin, line.end, in_block, padded_end(&reader, line), k_any_rare_bytes);
    add_data_line(state, facts, number);
}

struct run_index {
    template <class kernels>
    QUOR_ALWAYS_INLINE static bool with(const unsigned char *begin, const unsigned char *end, field_index *index) {
        return find_field_index(begin, end, index, kernels::classify_stretch);
    }
};

bool index_run(const inspector &state, const unsigned char *begin, const unsigned char *end, field_index *index) {
    if (state.kernels != batch_kernel_choice::none) {
        return run_with_batch_kernels<run_index>(state.kernels, begin, end, index);
    }
    return run_index::with<baseline_batch_kernels>(begin, end, index);
}

// The delimiters that end at `end` (a field's start, or the text's end) on
// the line that starts at `line`, as note_delimiters looks at them. Mostly
// one delimiter between two fields.
QUOR_ALWAYS_INLINE void note_delimiters_before(data_line_facts *facts, const unsigned char *line,
                                               const unsigned char *end, bool before_field) {
    if (before_field && end - line >= 2 && !has_class(end[-2], k_delimiter)) {
        if (end[-1] != ',') {
            facts->plain_separator = true;
            return;
        }
        const bool between_digits = is_digit(end[-2]) && is_digit(*end);
        facts->digit_comma = facts->digit_comma || between_digits;
        facts->delimiter_comma = facts->delimiter_comma || !between_digits;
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

// The data lines of a run of whole lines that the field index describes:
// each line's fields are the index's starts up to its line feed, a start at
// the line feed itself being the lone line feed of a line that ends in a
// delimiter (or of a blank line). With `returns`, the run holds carriage
// returns: a start at the one the translation drops before a line feed is
// that lone line feed too. With `commas`, the delimiters before each field
// are looked at for decimal commas.
template <bool returns, bool commas>
void inspect_indexed_run(inspector *state, const field_index &index, const unsigned char *begin,
                         const unsigned char *end, const unsigned char *readable, bool lone_returns) {
    const auto length = static_cast<std::size_t>(end - begin);
    for (std::size_t line = 0; line < length;) {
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
            // Counted one by one, not by a population count, which the
            // x86-64 baseline lacks.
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
        add_data_line(state, facts, start_line(state));
        line = from + 1;
    }
    state->last_complete = true;
}

// The data lines of a run of whole lines, from the field index.
bool inspect_indexed(inspector *state, const unsigned char *begin, const unsigned char *end,
                     const unsigned char *readable) {
    const run_bytes bytes = find_run_bytes(begin, end);
    field_index index; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by index_run
    if (bytes.tab || !index_run(*state, begin, end, &index)) {
        return false;
    }
    if (bytes.carriage_return) {
        const bool lone = holds_lone_carriage_return(begin, end);
        bytes.comma ? inspect_indexed_run<true, true>(state, index, begin, end, readable, lone)
                    : inspect_indexed_run<true, false>(state, index, begin, end, readable, lone);
    } else {
        bytes.comma ? inspect_indexed_run<false, true>(state, index, begin, end, readable, false)
                    : inspect_indexed_run<false, false>(state, index, begin, end, readable, false);
    }
    return true;
}

// The data lines of a run of whole lines in the block, [begin, end): each
// ends in its line feed, and holds at most k_line_limit bytes.
void inspect_run(inspector *state, const line_reader &reader, const unsigned char *begin, const unsigned char *end) {
    if (state->by_index && inspect_indexed(state, begin, end, reader.limit + k_padding)) {
        return;
    }
    const rare_bytes rare = find_rare_bytes(begin, end);
    const unsigned char *const readable = reader.limit + k_padding;
    for (const unsigned char *line = begin; line != end;) {
        const std::uint64_t number = start_line(state);
        const data_line_facts facts = examine_data_line(line, nullptr, true, readable, rare);
        add_data_line(state, facts, number);
        line = facts.end;
    }
    state->last_complete = true;
}

void finish(inspector *state, bool ended_by_end_of_file_byte) {
    image_inspection *const result = state->result;
    const run_totals &counted = state->counted.totals;
    result->data_lines = counted.lines;
    result->trailing_lines = state->waiting.totals.lines;
    result->fields = counted.fields;
    result->fields_without_number = counted.fields_without_number;
    mistake_lines *const mistakes = result->mistakes;
    mistakes[static_cast<std::size_t>(mistake_kind::tab)] = counted.tab;
    // A comma used as a delimiter anywhere says that commas are delimiters
    // in this file, not decimal points.
    if (counted.delimiter_comma.lines == 0) {
        mistakes[static_cast<std::size_t>(mistake_kind::decimal_comma)] = counted.decimal_comma;
    }
    if (counted.lines != 0 && !state->first_has_number) {
        note(&mistakes[static_cast<std::size_t>(mistake_kind::unmarked_header)], result->first_data_line);
    }
    if (ended_by_end_of_file_byte) {
        const std::uint64_t line = result->lines + (state->last_complete ? 1 : 0);
        note(&mistakes[static_cast<std::size_t>(mistake_kind::end_of_file_byte)], line);
    }
    if (result->trailing_lines != 0) {
        mistake_lines &trailing = mistakes[static_cast<std::size_t>(mistake_kind::trailing_lines)];
        trailing.first_line = result->lines - result->trailing_lines + 1;
        trailing.lines = result->trailing_lines;
    }
    if (counted.lines == 0) {
        return;
    }
    fields_per_line_facts &fields = result->fields_per_line;
    fields.first = state->first_fields;
    fields.most_common = most_common_field_count(state->counted);
    fields.min = counted.min_fields;
    fields.max = counted.max_fields;
    fields.first_change_line = counted.first_change_line;
    // Every counted line must give at least fields_per_line - 1 fields.
    std::uint64_t suggested = fields.most_common;
    suggested = suggested > counted.min_taken + 1 ? counted.min_taken + 1 : suggested;
    suggested = suggested < 1 ? 1 : suggested;
    result->has_suggestion = counted.lines <= INT32_MAX;
    result->suggested_fields_per_line = suggested;
    result->suggested_data_line_count = counted.lines;
}

} // namespace

const char *mistake_key(mistake_kind kind) {
    switch (kind) {
    case mistake_kind::tab:
        return "tab";
    case mistake_kind::decimal_comma:
        return "decimal_comma";
    case mistake_kind::unmarked_header:
        return "unmarked_header";
    case mistake_kind::carriage_return:
        return "carriage_return";
    case mistake_kind::end_of_file_byte:
        return "end_of_file_byte";
    case mistake_kind::zero_byte:
        return "zero_byte";
    case mistake_kind::cut_line:
        return "cut_line";
    case mistake_kind::trailing_lines:
        return "trailing_lines";
    }
    return "";
}

bool inspect_image(const char *path, image_inspection *inspection, bool by_index) {
    *inspection = image_inspection{};
    file_source source{};
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &source)) {
        return false;
    }
    // The reader's 32 KiB block sits on the heap here, not on the stack.
    std::vector<line_reader> readers(1);
    line_reader &reader = readers.front();
    start_line_reader(&reader, &source);
    inspector state{inspection, {}, {}};
    state.by_index = by_index;
    state.kernels = choose_batch_kernels();
    line_view line{};
    // Header lines one by one; data lines a run of whole lines at a time where
    // the block holds one, as the reader takes them.
    for (;;) {
        if (inspection->first_data_line != 0) {
            const unsigned char *const whole = whole_lines_end(&reader);
            if (reader.next < whole) {
                inspect_run(&state, reader, reader.next, whole);
                reader.next = whole;
                continue;
            }
        }
        if (!read_line(&reader, &line)) {
            break;
        }
        inspect_line(&state, reader, line);
    }
    finish(&state, reader.ended_by_end_of_file_byte);
    close_file_source(&source);
    return true;
}

} // namespace quor
