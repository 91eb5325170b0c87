// SPDX-License-Identifier: MIT
// An integer of 8 to 19 digits, the first eight of which the one-word try
// found (window_number.h), read with no branch on its length: 8 to 19
// digits give a value below 10^19, which fits a word.
//
// With SSE2, the mask of 32 bytes gives the length, and the 19 lanes from
// the text's start are valued at once as in the window, the lanes from the
// length on cleared: that is the digits times 10^(19 - length), which a
// shift and a product by an inverse modulo 2^64 take out exactly.
// Elsewhere, the word of the 9th to 16th digits and the word of the 17th to
// 19th give their leading digits' values, each word's count being 0 when
// the number ended before it, and the three values are joined by powers of
// ten.
//
// Anything else (a point, an exponent, more digits) is left to the window.
#ifndef QUOR_ASCII_IMAGE_INTEGER_NUMBER_H
#define QUOR_ASCII_IMAGE_INTEGER_NUMBER_H

#include <cstdint>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "number/window_number.h"
#include "number/word_digits.h"

namespace quor {

struct long_integer {
    bool taken;          // the number has this form; otherwise the rest means nothing
    std::uint64_t value; // below 10^19
    int length;          // of the number text
};

// read_long_integer(text, first_lanes): `text` starts a number whose first
// eight bytes are digits, with `first_lanes` the digit lanes of those eight
// (ASCII less '0'); k_number_reach bytes from `text` on may be read.
#if defined(__SSE2__)
// The inverse of an odd number modulo 2^64, by Newton's steps, each of
// which doubles the low bits that are right, from the three of
// odd * odd = 1 (mod 8).
constexpr std::uint64_t inverse_modulo_2_64(std::uint64_t odd) {
    std::uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

// For k = 0 to 15, the inverse of 5^k modulo 2^64: a multiple of 10^k is
// divided by 10^k exactly by a shift by k and one product.
struct inverse_powers_of_five {
    std::uint64_t inverse[16];
};

constexpr inverse_powers_of_five make_inverse_powers_of_five() {
    inverse_powers_of_five table{};
    std::uint64_t power = 1;
    for (std::uint64_t &entry : table.inverse) {
        entry = inverse_modulo_2_64(power);
        power *= 5;
    }
    return table;
}

inline constexpr inverse_powers_of_five k_inverse_powers_of_five = make_inverse_powers_of_five();

constexpr bool inverses_hold() {
    std::uint64_t power = 1;
    for (const std::uint64_t inverse : k_inverse_powers_of_five.inverse) {
        if (inverse * power != 1) {
            return false;
        }
        power *= 5;
    }
    return true;
}
static_assert(inverses_hold());

QUOR_ALWAYS_INLINE long_integer read_long_integer(const unsigned char *text, std::uint64_t /*first_lanes*/) {
    const __m128i low_text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i high_text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
    const std::uint64_t non_digits =
        non_digit_bits_of(low_text) | (std::uint64_t{non_digit_bits_of(high_text)} << 16) | (std::uint64_t{1} << 32);
    const int length = lowest_set_bit(non_digits);
    const unsigned char after = text[length];
    // One branch for all the tests, taken by the caller.
    const bool taken = (length <= k_short_number_digits) & (after != '.') & ((after | 0x20U) != 'e');
    const std::uint64_t scaled =
        nineteen_lane_value(wanted_low_lanes(low_text, length), wanted_high_lanes(high_text, length));
    const int missing = (k_short_number_digits - length) & 15; // at most 11 when taken
    return long_integer{taken, (scaled >> missing) * k_inverse_powers_of_five.inverse[missing], length};
}
#else
// How many of eight digit lanes come before the first that holds no digit,
// 0 to 8. The lanes' top bits, moved down to bits 0, 8, ..., 56, get a
// guard at bit 57 for a word of digits only: no zero reaches the bit scan.
inline int leading_digit_lanes(std::uint64_t lanes) {
    return (lowest_set_bit((non_digit_lanes(lanes) >> 7) | (std::uint64_t{1} << 57)) + 7) >> 3;
}

QUOR_ALWAYS_INLINE long_integer read_long_integer(const unsigned char *text, std::uint64_t first_lanes) {
    const std::uint64_t second_lanes = load_word(text + 8) ^ 0x3030303030303030U;
    const std::uint64_t third_lanes = load_word(text + 16) ^ 0x3030303030303030U;
    // Digits that each word holds before its first non-digit (8: all).
    const int second_digits = leading_digit_lanes(second_lanes);
    // The third word counts only after eight digits in the second (a mask
    // rather than a branch on the length).
    const int third_digits = leading_digit_lanes(third_lanes) & -(second_digits >> 3);
    const int length = 8 + second_digits + third_digits;
    const unsigned char after = text[length];
    // One branch for all the tests, taken by the caller.
    const bool taken = (length <= k_short_number_digits) & (after != '.') & ((after | 0x20U) != 'e');
    const std::uint64_t first_sixteen = eight_lane_value(first_lanes) * power_of_ten_up_to_19(second_digits) +
                                        leading_lanes_value(second_lanes, second_digits);
    const std::uint64_t value =
        first_sixteen * power_of_ten_up_to_19(third_digits & 7) + leading_lanes_value(third_lanes, third_digits & 7);
    return long_integer{taken, value, length};
}
#endif

} // namespace quor

#endif
