// SPDX-License-Identifier: MIT
// The line road: one data line split into fields as the reader splits it.
#include "line_facts.h"

#include <algorithm>
#include <cstring>

#include "base/byte_class.h"
#include "number/convert_field.h"
#include "text/field_splitter.h"

namespace quor::inspection {

rare_bytes find_rare_bytes(const unsigned char *begin, const unsigned char *end) {
    const auto length = static_cast<std::size_t>(end - begin);
    return rare_bytes{std::memchr(begin, 0, length) != nullptr, std::memchr(begin, '\r', length) != nullptr,
                      std::memchr(begin, '\t', length) != nullptr};
}

bool converts_to_number(const unsigned char *field, const unsigned char *readable) {
    double value = 0;
    return convert_field(field, readable, &value).stored;
}

tab_pieces pieces_between_tabs(const unsigned char *begin, const unsigned char *end, const unsigned char *readable) {
    tab_pieces pieces{0, false};
    std::uint64_t in_field = 0;
    for (const unsigned char *p = begin; p < end;) {
        if (has_class(*p, k_delimiter) || *p == '\t') {
            in_field = *p == '\t' ? in_field : 0;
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
        if (start < p) {
            pieces.split = pieces.split || in_field++ != 0;
            pieces.numbers += holds_number(start, readable) ? 1 : 0;
        }
    }
    return pieces;
}

// Looks at the delimiters [run, field) that stand between two fields, or
// before the first (`after_field` false) or after the last (`field` at the
// content's end).
void note_delimiters(data_line_facts *facts, const unsigned char *run, const unsigned char *field, bool after_field,
                     bool before_field) {
    const auto length = static_cast<std::size_t>(field - run);
    for (const unsigned char *p = run; p != field; ++p) {
        facts->separators = static_cast<std::uint8_t>(facts->separators | separator_bit(*p));
    }
    if (length == 1 && *run != ',') {
        facts->plain_separator = facts->plain_separator || (after_field && before_field);
        facts->empty_cell = facts->empty_cell || (!after_field && before_field && *run != ' ');
        return;
    }
    if (before_field) {
        // Delimiters other than spaces: one more than a field's end needs
        // stands around a cell that holds nothing.
        const auto separators = static_cast<std::size_t>(field - run - std::count(run, field, ' '));
        facts->empty_cell = facts->empty_cell || separators >= (after_field ? 2U : 1U);
    }
    // Mostly a comma and a space: a call to memchr costs more than the look.
    const bool comma = std::find(run, field, ',') != field;
    const bool between_digits = length == 1 && after_field && before_field && is_digit(run[-1]) && is_digit(*field);
    facts->digit_comma = facts->digit_comma || between_digits;
    facts->delimiter_comma = facts->delimiter_comma || (comma && !between_digits);
    facts->plain_separator = facts->plain_separator || (!comma && after_field && before_field);
}

// Whether the number at the start of the field [field, end) ends before the
// field does. A field of digits alone (after its sign) is a number to its
// end; any other is asked of the conversion. A carriage return that the
// translation drops before the line feed is no part of the field.
bool number_ends_early(const unsigned char *field, const unsigned char *end, bool in_block,
                       const unsigned char *readable) {
    if (in_block && *end == '\n' && end - field >= 2 && end[-1] == '\r') {
        --end;
    }
    const unsigned char *p = field + (*field == '-' || *field == '+' ? 1 : 0);
    while (p < end && is_digit(*p)) {
        ++p;
    }
    if (p == end) {
        return false;
    }
    // A number that ends at a tab or a lone carriage return is their mistake.
    double value = 0;
    const unsigned char *const number_end = convert_field(field, readable, &value).number_end;
    // The conversion takes an exponent mark with no digit after it ("3e",
    // "3e+") as part of the number; a person sees no plain number there.
    const unsigned char last = number_end[-1];
    const bool bare_exponent = (last | 0x20) == 'e' || last == '+' || last == '-';
    return bare_exponent || (number_end != end && *number_end != '\t' && *number_end != '\r');
}

// Counts the field at `field`; returns its end.
const unsigned char *note_field(data_line_facts *facts, const unsigned char *field, bool in_block,
                                const unsigned char *readable) {
    const bool number = holds_number(field, readable);
    facts->with_number += number ? 1 : 0;
    ++facts->fields;
    const unsigned char *const end = find_field_end(field);
    if (number && !facts->text_after_number) {
        facts->text_after_number = number_ends_early(field, end, in_block, readable);
    }
    return end;
}

// The tabs of the line's text and its carriage returns up to `kept_end`
// (before one the translation drops), where the run may hold them.
void note_rare_bytes(data_line_facts *facts, const rare_bytes &rare, const unsigned char *kept_end,
                     const unsigned char *readable) {
    const unsigned char *const begin = facts->begin;
    if (rare.tab) {
        facts->tab = std::memchr(begin, '\t', static_cast<std::size_t>(facts->text_end - begin)) != nullptr;
        if (facts->tab) {
            note_tab_pieces(facts, pieces_between_tabs(begin, facts->text_end, readable));
        }
    }
    if (rare.carriage_return) {
        facts->carriage_return = std::memchr(begin, '\r', static_cast<std::size_t>(kept_end - begin)) != nullptr;
    }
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
        last_field_end = p = note_field(&facts, p, in_block, readable);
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
    facts.text_end = text_end;
    note_rare_bytes(&facts, rare, dropped ? line_feed - 1 : facts.end, readable);
    return facts;
}

} // namespace quor::inspection
