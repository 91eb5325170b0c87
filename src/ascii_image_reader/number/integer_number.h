// SPDX-License-Identifier: MIT
// An integer of 8 to 19 digits, the first eight of which the one-word try
// found (word_number.h), read with no branch on its length: 8 to 19 digits
// give a value below 10^19, which fits 64 bits. The kernel set counts and
// values the digits (leading_integer_digits); this form applies when there
// are at most 19 and no point or exponent follows them.
//
// Anything else (a point, an exponent, more digits) is left to the window.
#ifndef QUOR_ASCII_IMAGE_INTEGER_NUMBER_H
#define QUOR_ASCII_IMAGE_INTEGER_NUMBER_H

#include <cstdint>

#include "base/inline_hints.h"
#include "kernel/kernels.h"
#include "kernel/word_digits.h"

namespace quor {

struct integer_number {
    bool valid;          // the number has this form; otherwise the rest means nothing
    std::uint64_t value; // below 10^19
    int length;          // of the number text
};

// `text` starts a number whose first eight bytes are digits, with
// `first_lanes` the digit lanes of those eight (ASCII less '0');
// k_window_kernel_reach bytes from `text` on may be read.
QUOR_ALWAYS_INLINE integer_number read_integer_number(const unsigned char *text, std::uint64_t first_lanes) {
    const integer_digits digits = kernels::leading_integer_digits(text, first_lanes);
    const unsigned char after = text[digits.count];
    // One branch for all the tests, in the caller.
    const bool valid = (digits.count <= k_short_number_digits) & (after != '.') & ((after | 0x20U) != 'e');
    return integer_number{valid, digits.value, digits.count};
}

} // namespace quor

#endif
