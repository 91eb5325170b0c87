// SPDX-License-Identifier: MIT
// The numeric field conversion: the decimal number at the start of a field,
// correctly rounded to a double with integer arithmetic only (an integer
// below 2^53 is converted by the processor, which is exact: no rounding, no
// flag). Inside a read's own rounding state (nearest_rounding.h), a short
// number also takes one exact conversion and one correctly rounded division,
// and an integer of 8 to 19 digits one conversion, rounded to nearest.
#ifndef QUOR_ASCII_IMAGE_CONVERT_FIELD_H
#define QUOR_ASCII_IMAGE_CONVERT_FIELD_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/binary64.h"
#include "base/inline_hints.h"
#include "kernel/kernels.h"
#include "kernel/word_digits.h"
#include "number/decimal_to_binary.h"
#include "number/integer_number.h"
#include "number/nearest_rounding.h"
#include "number/window_number.h"
#include "number/word_number.h"

namespace quor {

struct field_conversion {
    const unsigned char *number_end; // first byte not taken as number text
    bool stored;                     // a value was written to the slot
};

// Every entry below: `field` starts a field of a data line. The field ends at
// a delimiter, at a zero byte, or just after its line feed, which is always
// its last byte, and before `limit`: every byte up to `limit` may be read,
// but none beyond the field's end counts, so a field needs no terminator of
// its own and can stay in place in the file's block.
//
// When the field starts with a number, writes the correctly rounded double to
// *slot (once, as the last step). number_end points at the first byte after
// the number text; without a number it points where the scan stopped, at or
// before the field's end (at its line feed when the scan reached it).

// The general reading of any number, from the field's start
// (general_reading.h).
field_conversion convert_field_in_general(const unsigned char *field, const unsigned char *limit, double *slot);

// The conversion's reach: the bytes from a field's start that the common
// number's path may read, the sign and the window's reach after it.
inline constexpr std::size_t k_field_reach = 1 + k_number_reach;

// The bits of an integer below 10^19: inside the nearest-rounding scope the
// processor's conversion is correctly rounded.
template <bool in_nearest_rounding> QUOR_ALWAYS_INLINE std::uint64_t integer_number_bits(std::uint64_t value) {
    if (in_nearest_rounding && k_has_nearest_rounding_scope) {
        return std::bit_cast<std::uint64_t>(static_cast<double>(value));
    }
    return decimal_to_binary(value, 0);
}

// Stores the number, its magnitude's bits and its sign, which ends at
// `number_end`.
QUOR_ALWAYS_INLINE field_conversion store_magnitude(std::uint64_t bits, bool negative, const unsigned char *number_end,
                                                    double *slot) {
    bits |= negative ? k_sign_bit : 0;
    std::memcpy(slot, &bits, sizeof bits);
    return field_conversion{number_end, true};
}

// Whether the word reading stopped at eight digits: the number may be a
// longer integer.
constexpr bool eight_digits_on(const word_number &word) { return !word.valid && word.length == 8; }

// The same as convert_field(field, limit, slot) below, for a field with
// k_field_reach bytes or more before `limit`, as every field of the reader
// has: no test of the room is left in the reader's loop.
//
// With `in_nearest_rounding`, the caller has entered the nearest-rounding
// scope (nearest_rounding.h), as the reader does for a whole read: a number
// read from one word is then valued and converted in SSE registers, exactly,
// and a fraction takes one division, correctly rounded there; an integer of
// 8 to 19 digits (integer_number.h) takes one conversion, rounded to nearest.
template <bool in_nearest_rounding = false>
QUOR_ALWAYS_INLINE field_conversion convert_padded_field(const unsigned char *field, const unsigned char *limit,
                                                         double *slot) {
    // White space before the number makes no fast path valid: the
    // general reading skips it.
    const unsigned char *p = field;
    const bool negative = *p == '-';
    p += (*p == '-' || *p == '+') ? 1 : 0;
    const word_number word = read_word_number(load_word(p));
    std::uint64_t bits = 0;
    int length = word.length;
    if (in_nearest_rounding && k_has_nearest_rounding_scope && word.valid) {
        // At most 7 digits, and 10^-6 at the least: exact, or one exact
        // division.
        const double value = kernels::eight_lane_double(word.lanes);
        bits = word.exponent == 0 ? std::bit_cast<std::uint64_t>(value)
                                  : std::bit_cast<std::uint64_t>(value / k_exact_powers_of_ten.power[-word.exponent]);
    } else {
        window_number number{word.valid, 0, word.exponent, word.length};
        if (word.valid) {
            number.value = eight_lane_value(word.lanes);
        } else {
            if (eight_digits_on(word)) {
                const integer_number integer = read_integer_number(p, word.lanes);
                if (integer.valid) {
                    return store_magnitude(integer_number_bits<in_nearest_rounding>(integer.value), negative,
                                           p + integer.length, slot);
                }
            }
            number = read_window_number(p, word.point);
        }
        if (!number.valid) {
            return convert_field_in_general(field, limit, slot);
        }
        if (number.exponent == 0 && number.value < (k_hidden_bit << 1)) {
            bits = exact_integer_bits(number.value); // zero included
        } else if (number.value != 0) {
            bits = decimal_to_binary(number.value, number.exponent);
        }
        length = number.length;
    }
    return store_magnitude(bits, negative, p + length, slot);
}

// The conversion of a field before `limit`: the common number is read from
// words and a window (window_number.h) where there is room for them, and
// the digits of any other eight at a time wherever eight bytes remain
// before `limit`.
//
// Inline, so that the reader's loop holds the common number's whole path
// (window_number.h, decimal_to_binary.h) with no call and no large frame; every
// other number goes to the general reading, which starts again.
//
// `in_nearest_rounding` as for convert_padded_field.
template <bool in_nearest_rounding = false>
QUOR_ALWAYS_INLINE field_conversion convert_field(const unsigned char *field, const unsigned char *limit,
                                                  double *slot) {
    if (static_cast<std::size_t>(limit - field) >= k_field_reach) {
        return convert_padded_field<in_nearest_rounding>(field, limit, slot);
    }
    return convert_field_in_general(field, limit, slot);
}

} // namespace quor

#endif
