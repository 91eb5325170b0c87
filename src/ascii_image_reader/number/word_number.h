// SPDX-License-Identifier: MIT
// The short number read from the one word (eight bytes) loaded at its
// start: an integer or decimal short enough to end inside that word is
// read with no mask over a window. The window (window_number.h) takes on
// where it cannot.
#ifndef QUOR_ASCII_IMAGE_WORD_NUMBER_H
#define QUOR_ASCII_IMAGE_WORD_NUMBER_H

#include <bit>
#include <cstdint>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "kernel/word_digits.h"

namespace quor {

// The lanes below `count` (0 to 8) of a word.
constexpr std::uint64_t low_lanes(int count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// The short number whose text and the byte after it lie in one word (`word`,
// loaded from the text): up to 7 digits, or digits and a point in at most 7
// bytes, with no exponent. Everything comes from the one load, with no mask
// over the window; any other number is left not valid, for the window.
struct word_number {
    bool valid;          // the number has this form; otherwise the rest means nothing
    std::uint64_t lanes; // its digits, the point taken out, as eight digit lanes (eight_lane_value)
    int exponent;        // the digits' value times 10^exponent (0 to -6)
    int length;          // of the number text
    int point; // not valid: where the point is, when the word showed it with digits after it to its end; else -1
};
// Not valid with a length of 8, the word is eight digits, and `lanes` holds
// them as they are (read_integer_number takes them on).

QUOR_ALWAYS_INLINE word_number read_word_number(std::uint64_t word) {
    const std::uint64_t lanes = word ^ 0x3030303030303030U;
    const std::uint64_t non_digits = non_digit_lanes(lanes);
    // Bit 8 * n + 7 for the first non-digit, byte n; 64 when there is none.
    const int first = std::countr_zero(non_digits);
    const unsigned char after_integer = static_cast<unsigned char>(word >> ((first - 7) & 63));
    if (after_integer != '.') {
        const bool valid = first > 7 && first < 64 && (after_integer | 0x20U) != 'e';
        // Eight digits (first is 64) keep their lanes as they are.
        return word_number{valid, lanes << ((71 - first) & 56), 0, first >> 3, -1};
    }
    // The point's lane cleared, the lowest lane left ends the fraction.
    const std::uint64_t after_point = non_digits & (non_digits - 1);
    if (after_point == 0) {
        return word_number{false, 0, 0, 0, first >> 3}; // a longer fraction
    }
    const int end = lowest_set_bit(after_point);
    const unsigned char after_fraction = static_cast<unsigned char>(word >> ((end - 7) & 63));
    const int digits = (end >> 3) - 1;
    const bool valid = digits > 0 && (after_fraction | 0x20U) != 'e';
    // The fraction's lanes moved down onto the point's.
    const std::uint64_t integer_lanes = low_lanes(first >> 3);
    const std::uint64_t joined = (lanes & integer_lanes) | ((lanes >> 8) & ~integer_lanes);
    return word_number{valid, joined << ((64 - 8 * digits) & 63), (first >> 3) - (end >> 3) + 1, end >> 3, -1};
}

} // namespace quor

#endif
