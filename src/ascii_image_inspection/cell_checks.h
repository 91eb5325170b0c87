// SPDX-License-Identifier: MIT
// Where a run of whole lines may hold a cell that a read does not take as
// a person sees it, by the masks of its 64-byte words: two delimiters other
// than spaces with only spaces between them, or one at a line's start (an
// empty cell, after which every number moves one field to the left), and
// any field whose text may go on past its number (a letter or other byte
// that is no part of a number's text, a sign that does not start the field
// or its exponent, a second point or exponent, an exponent with no digit
// after it). Empty cells are found exactly, as the field starts they move;
// the test of a number's text may name a word that holds no such field, but
// never misses one: where it names one, the word road leaves the run to the
// line road, which asks the conversion itself where each number ends.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_CELL_CHECKS_H
#define QUOR_ASCII_IMAGE_INSPECTION_CELL_CHECKS_H

#include <cstdint>

#include "base/byte_masks.h"
#include "base/inline_hints.h"

namespace quor::inspection {

// Carries are words of 0 or 1, summed without a branch.
QUOR_ALWAYS_INLINE std::uint64_t add_with_carry(std::uint64_t a, std::uint64_t b, std::uint64_t *carry) {
    const std::uint64_t sum = a + b;
    const std::uint64_t total = sum + *carry;
    *carry = static_cast<std::uint64_t>(sum < a) | static_cast<std::uint64_t>(total < sum);
    return total;
}

// The state carried from one word of a run into the next: bit 0 of each
// `*_before` stands for the last byte of the word before.
struct cell_checks {
    std::uint64_t ends_cell_before = 1; // a delimiter other than a space, or a line feed (the run starts a line)
    std::uint64_t field_before = 0;
    std::uint64_t exponent_before = 0;
    std::uint64_t number_byte_before = 0; // a digit or a point
    std::uint64_t mark_before = 0;        // a point or an exponent
    std::uint64_t wants_digit_before = 0; // a sign after an exponent
    std::uint64_t space_carry = 0;
    std::uint64_t mark_carry = 0;
    std::uint64_t exponent_carry = 0;
    std::uint64_t empty_run_carry = 0;
    std::uint64_t empty_before_return = 0; // bit 0: a field may start at the carriage return ending the word before
    std::uint64_t odd = 0;                 // nonzero where a field's number may end before the field does
};

// Adds the word whose masks are `bytes` and `text`, of which the bytes of
// `kept` belong to the run. Returns the starts of the fields that follow an
// empty cell, a bit of the line they are on.
QUOR_ALWAYS_INLINE std::uint64_t check_cells(cell_checks *checks, const byte_masks &bytes, const text_masks &text,
                                             std::uint64_t kept) {
    const std::uint64_t line_feeds = bytes.line_feeds & kept;
    const std::uint64_t fields = ~bytes.delimiters & ~bytes.line_feeds & kept;
    const std::uint64_t digits = text.digits & kept;
    const std::uint64_t signs = text.signs & kept;
    const std::uint64_t points = text.points & kept;
    const std::uint64_t exponents = text.exponents & kept;
    const std::uint64_t spaces = text.spaces & kept;
    // An empty cell: the first byte after spaces that follow a delimiter
    // other than a space, or a line's start, is such a delimiter too.
    const std::uint64_t separators = bytes.delimiters & ~text.spaces & kept;
    const std::uint64_t ends_cell = separators | line_feeds;
    // Most words hold no such delimiter after a space or another one, and
    // end in no space that a cell's end may have come before: they skip
    // the sum.
    const std::uint64_t after_space_or_end =
        ((spaces | ends_cell) << 1) | checks->space_carry | checks->ends_cell_before;
    std::uint64_t empty = 0;
    if ((separators & after_space_or_end) != 0 || (spaces >> 63) != 0) {
        empty = add_with_carry(spaces, (ends_cell << 1) | checks->ends_cell_before, &checks->space_carry) & ~spaces &
                separators;
    } else {
        checks->space_carry = 0;
    }
    // Where a field follows the run of delimiters: not at a line feed, nor
    // at the carriage return the translation drops before one (decided
    // with the next word for one at bit 63). Most words hold no empty cell
    // and carry none in: they skip the look.
    std::uint64_t moved_starts = 0;
    if ((empty | checks->empty_run_carry | checks->empty_before_return) != 0) {
        const std::uint64_t delimiters = bytes.delimiters & kept;
        const std::uint64_t returns = text.carriage_returns & kept;
        std::uint64_t moved = add_with_carry(delimiters, empty, &checks->empty_run_carry) & ~delimiters & fields;
        moved &= ~(returns & (line_feeds >> 1));
        const std::uint64_t top = std::uint64_t{1} << 63;
        moved_starts = (moved & ~(returns & top)) | (checks->empty_before_return & ~line_feeds & 1);
        checks->empty_before_return = (moved & returns) >> 63;
    }
    // Bytes that are no part of a number's text (a carriage return is
    // looked at on its own).
    std::uint64_t odd = fields & ~(digits | signs | points | exponents | text.carriage_returns);
    const std::uint64_t field_starts = fields & ~((fields << 1) | checks->field_before);
    const std::uint64_t after_exponent = (exponents << 1) | checks->exponent_before;
    odd |= signs & ~field_starts & ~after_exponent;
    odd |= exponents & ~(((digits | points) << 1) | checks->number_byte_before);
    // After an exponent a digit or a sign, after its sign a digit: looked at
    // from the byte that follows, which may be in the next word.
    const std::uint64_t wants_digit = signs & after_exponent;
    odd |= after_exponent & ~(digits | signs);
    odd |= ((wants_digit << 1) | checks->wants_digit_before) & ~digits;
    // A point or exponent after a point or exponent, with only digits (and
    // an exponent's sign) between.
    const std::uint64_t through = digits | (signs & after_exponent);
    const std::uint64_t marks = points | exponents;
    odd |= add_with_carry(through, (marks << 1) | checks->mark_before, &checks->mark_carry) & ~through & points;
    odd |= add_with_carry(through, (exponents << 1) | checks->exponent_before, &checks->exponent_carry) & ~through &
           exponents;
    checks->odd |= odd & kept;
    checks->ends_cell_before = ends_cell >> 63;
    checks->field_before = fields >> 63;
    checks->exponent_before = exponents >> 63;
    checks->number_byte_before = (digits | points) >> 63;
    checks->mark_before = marks >> 63;
    checks->wants_digit_before = wants_digit >> 63;
    return moved_starts;
}

} // namespace quor::inspection

#endif
