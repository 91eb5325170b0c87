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

} // namespace quor::inspection
