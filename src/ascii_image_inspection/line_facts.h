// SPDX-License-Identifier: MIT
// The line road: the facts of one data line (its fields, those with a
// number, its delimiters, commas, tabs, zero bytes and carriage returns),
// found by splitting it as the reader's field splitter does. Every line the
// word road cannot take from its masks comes here, and so does
// locate_failure.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_LINE_FACTS_H
#define QUOR_ASCII_IMAGE_INSPECTION_LINE_FACTS_H

#include <cstddef>
#include <cstdint>

#include "base/bit_scan.h"
#include "base/byte_class.h"
#include "base/byte_lanes.h"
#include "base/inline_hints.h"
#include "kernel/word_digits.h"
#include "text/line_reader.h"

namespace quor::inspection {

// A line of at most k_line_limit bytes has at most this many fields: one
// byte each, a delimiter between two.
constexpr std::size_t k_max_fields = (k_line_limit + 1) / 2;

// Which bytes that need a look of their own a stretch of lines may hold.
// A run of whole lines is searched for them once, as a whole, so that the
// many lines that hold none cost no search of their own.
struct rare_bytes {
    bool zero;
    bool carriage_return;
    bool tab;
};

constexpr rare_bytes k_any_rare_bytes{true, true, true};

// Which of the rare bytes [begin, end) holds.
rare_bytes find_rare_bytes(const unsigned char *begin, const unsigned char *end);

// What a data line holds. Counts are of the fields of its text (its content
// without the final line feed, and without the carriage return that the
// translation drops before it).
struct data_line_facts {
    const unsigned char *end;         // just past the line
    const unsigned char *begin;       // the line's first byte
    const unsigned char *content_end; // the line feed or zero byte that ends its content
    const unsigned char *text_end;    // the end of its text (examine_data_line only)
    std::uint64_t hidden;             // numbers a person sees that no field of a read begins with (after a tab)
    std::uint64_t fields;
    std::uint64_t taken;       // fields a read takes: a lone line feed too
    std::uint64_t with_number; // fields that hold a number
    bool zero_byte;
    bool carriage_return; // one that the translation keeps
    bool tab;
    bool tab_splits;         // a tab between two pieces of one field
    bool digit_comma;        // a comma alone between two digits
    bool plain_separator;    // delimiters without a comma between two fields
    bool delimiter_comma;    // any other comma
    bool empty_cell;         // delimiters around a cell that holds nothing, before a field
    bool text_after_number;  // a field whose number ends before the field does
    std::uint8_t separators; // the delimiters other than spaces it holds, as separator_bit marks them
};

// A bit for each delimiter other than a space: whether a file separates its
// fields by one of them alone decides what a run of two of them means.
inline constexpr std::uint8_t k_comma_bit = 1;
inline constexpr std::uint8_t k_semicolon_bit = 2;
inline constexpr std::uint8_t k_colon_bit = 4;

QUOR_ALWAYS_INLINE std::uint8_t separator_bit(unsigned char byte) {
    return static_cast<std::uint8_t>((byte == ',' ? k_comma_bit : 0) | (byte == ';' ? k_semicolon_bit : 0) |
                                     (byte == ':' ? k_colon_bit : 0));
}

// The byte of `separators` where it holds one bit alone; 0 otherwise.
inline unsigned char only_separator(std::uint8_t separators) {
    switch (separators) {
    case k_comma_bit:
        return ',';
    case k_semicolon_bit:
        return ';';
    case k_colon_bit:
        return ':';
    default:
        return 0;
    }
}

// The end of the field at `field`, as skip_field_rest finds it (the first
// delimiter, line feed or zero byte), eight bytes at a time: a field that
// ends within its first word costs no loop. The padding after the block and
// after a copied line makes every word readable.
inline const unsigned char *find_field_end(const unsigned char *field) {
    for (const unsigned char *p = field;; p += 8) {
        const std::uint64_t word = load_word(p);
        const std::uint64_t ends = lowest_lanes_equal(word, ' ') | lowest_lanes_equal(word, ',') |
                                   lowest_lanes_equal(word, ';') | lowest_lanes_equal(word, ':') |
                                   lowest_lanes_equal(word, '\n') | lowest_lanes_equal(word, 0);
        if (ends != 0) {
            return p + lowest_set_bit(ends) / 8;
        }
    }
}

// A field that starts with a digit, or with a sign and a digit, holds a
// number; every other one is asked of the conversion itself.
QUOR_NEVER_INLINE bool converts_to_number(const unsigned char *field, const unsigned char *readable);

QUOR_ALWAYS_INLINE bool holds_number(const unsigned char *field, const unsigned char *readable) {
    // The sign is stepped over without a branch: signed and unsigned fields
    // come mixed in many files.
    const bool sign = field[0] == '-' || field[0] == '+';
    return is_digit(field[sign ? 1 : 0]) || converts_to_number(field, readable);
}

// The text of [begin, end) split at tabs as well as at delimiters, as a
// person reads it: the pieces that hold a number (after white space of
// their own), and whether a tab splits a field into two pieces or more,
// which moves every field after it.
struct tab_pieces {
    std::uint64_t numbers;
    bool split;
};

tab_pieces pieces_between_tabs(const unsigned char *begin, const unsigned char *end, const unsigned char *readable);

// The numbers only a split at tabs finds, and whether a tab splits a cell.
inline void note_tab_pieces(data_line_facts *facts, const tab_pieces &pieces) {
    facts->hidden = pieces.numbers > facts->with_number ? pieces.numbers - facts->with_number : 0;
    facts->tab_splits = pieces.split;
}

// Looks at the delimiters [run, field) that stand between two fields, or
// before the first (`after_field` false) or after the last (`field` at the
// content's end).
void note_delimiters(data_line_facts *facts, const unsigned char *run, const unsigned char *field, bool after_field,
                     bool before_field);

// Splits the data line at `begin` as the reader does: fields are runs of
// bytes without a delimiter, up to the content's end (a line feed or a zero
// byte). `line_end`, when known, is just past the line; otherwise the line
// lies in the block and ends at its line feed. A line in the block keeps the
// carriage return before its line feed that the translation drops; a line
// in the line buffer was copied through the translation.
data_line_facts examine_data_line(const unsigned char *begin, const unsigned char *line_end, bool in_block,
                                  const unsigned char *readable, const rare_bytes &rare);

// A comma alone between two digits, where other delimiters or tabs stand
// between the fields.
QUOR_ALWAYS_INLINE bool looks_decimal_comma(const data_line_facts &facts) {
    return facts.digit_comma && (facts.plain_separator || facts.tab);
}

} // namespace quor::inspection

#endif
