// SPDX-License-Identifier: MIT
// The common number read from a window of 32 bytes with few branches: a
// mask of the window's non-digit bytes gives the integer digits, the point,
// the fraction digits and the number's end at once, and the digits, with
// the point taken out, are valued in their places, whatever their count,
// with no branch on the number's length, which varies from one number to
// the next.
//
// The form read: at most 19 digits once leading zeros (and a point among
// them) are left out, the whole text ending inside the window, with an
// optional point between the digits, and an optional exponent of 1 to 4
// digits. Anything else (more digits, a longer exponent, no digit at all) is
// left to the general reading, which starts again from the text.
//
// The digits keep their places in the window: the value comes out times
// 10^(19 - digits), and the exponent takes the difference.
//
// In front of the window, an integer or decimal short enough to end inside
// one word is read from that word alone (word_number.h). The window's
// scans and the digits' valuing are kernels (kernel/kernels.h).
#ifndef QUOR_ASCII_IMAGE_WINDOW_NUMBER_H
#define QUOR_ASCII_IMAGE_WINDOW_NUMBER_H

#include <cstddef>
#include <cstdint>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "kernel/kernels.h"
#include "kernel/lane_masks.h"
#include "kernel/word_digits.h"

namespace quor {

// The bytes read_window_number may read from the text on: the window
// (k_number_window), then the exponent's marker, its sign and one word of
// its digits.
inline constexpr std::size_t k_number_reach = k_number_window + 2 + 8;
static_assert(k_number_reach >= k_window_kernel_reach);

struct window_number {
    bool valid;          // the number has this form; otherwise the rest means nothing
    std::uint64_t value; // the digits as one integer, placed (placed_digits_value) when read from the window
    int exponent;        // value * 10^exponent
    int length;          // of the number text from `text` on
};

// The number read on from its digits (`digits` of them from `digit_text`,
// the point at `value_point` from there): their value, placed as
// placed_digits_value does, and the exponent after the text's end, `end`.
// number.exponent is the placed value's already.
QUOR_ALWAYS_INLINE window_number finish_window_number(const unsigned char *text, int end, window_number number,
                                                      const unsigned char *digit_text, int digits, int value_point) {
    number.value = kernels::placed_digits_value(digit_text, digits, value_point);
    if ((text[end] | 0x20U) == 'e') {
        const unsigned char *p = text + end + 1;
        const bool negative = *p == '-';
        p += (*p == '-' || *p == '+') ? 1 : 0;
        const word_digits exponent = leading_digits(p);
        number.valid = exponent.count > 0 && exponent.count <= 4;
        number.exponent += negative ? -static_cast<int>(exponent.value) : static_cast<int>(exponent.value);
        number.length = static_cast<int>(p + exponent.count - text);
    }
    return number;
}

// `text` follows the sign; k_number_reach bytes from it may be read.
// `known_point`, when not -1, is where the point is, the word reading
// having found it (with only digits after it to the word's end).
QUOR_ALWAYS_INLINE window_number read_window_number(const unsigned char *text, int known_point) {
    // The bits above the window stand for whatever follows it, so every
    // count below stays within one byte past it, and no scan meets a zero
    // word (32 digits and a point still leave bits set after the point).
    const std::uint64_t non_digits = kernels::non_digit_mask(text) | ~std::uint64_t{0xFFFFFFFFU};
    int integer_digits = known_point;
    int point = 1;
    if (known_point < 0) {
        integer_digits = lowest_set_bit(non_digits);
        point = text[integer_digits] == '.' ? 1 : 0;
    }
    const int fraction_start = integer_digits + point;
    const int end = fraction_start + (point != 0 ? lowest_set_bit(non_digits >> fraction_start) : 0);
    const int digits = end - point;
    // In the placed value, digit i stands for 10^(18 - i), so the last one
    // before the point for 10^(19 - integer_digits): the number is the
    // placed value times 10^(integer_digits - 19), whatever the fraction's
    // length (with no point, integer_digits counts all the digits). Known
    // with the point, the exponent waits for no scan.
    window_number number{digits > 0, 0, integer_digits - k_short_number_digits, end};
    if (digits > k_short_number_digits) {
        // Leading zeros carry no value, nor does a point among them: a
        // small number's 17 digits often follow a few, as in 0.000123.
        // A path of its own, so that the common one keeps its registers.
        const int first_digit = kernels::first_significant_byte(text, end);
        const bool point_passed = point != 0 && first_digit > integer_digits;
        const int significant = end - first_digit - (point_passed ? 0 : point);
        number.exponent = -(end - fraction_start) - (k_short_number_digits - significant);
        // The text must end inside the window, or more digits may follow;
        // and the digits' valuing must read within the reach.
        number.valid = significant <= k_short_number_digits && end < static_cast<int>(k_number_window) &&
                       first_digit <= static_cast<int>(k_number_reach - k_placed_digits_reach);
        if (!number.valid) {
            return number;
        }
        return finish_window_number(text, end, number, text + first_digit, significant,
                                    point_passed ? static_cast<int>(k_number_window) : integer_digits - first_digit);
    }
    if (!number.valid) {
        return number;
    }
    return finish_window_number(text, end, number, text, digits, integer_digits);
}

} // namespace quor

#endif
