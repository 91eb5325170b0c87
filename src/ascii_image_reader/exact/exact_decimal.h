// SPDX-License-Identifier: MIT
// The conversion's exact slow path, for the numbers whose double the fast
// path (eisel_lemire.h) leaves undecided between two neighbours: the
// decimal value is compared with their halfway point in big integers
// (exact_rounding.h). Out of line, since its big integers would give every
// caller a large frame.
//
// Both take the two neighbours as the fast path gives them: the value lies
// in [floor_mantissa, floor_mantissa + 1.5) units of 2^unit_exponent. Both
// return the correctly rounded mantissa in that unit, ties to even.
#ifndef QUOR_ASCII_IMAGE_EXACT_DECIMAL_H
#define QUOR_ASCII_IMAGE_EXACT_DECIMAL_H

#include <cstdint>

namespace quor {

// The value digits * 10^q, for digits below 10^19.
std::uint64_t exact_short_decimal_mantissa(std::uint64_t digits, int q, std::uint64_t floor_mantissa,
                                           int unit_exponent);

// The value of the `count` digits from `first` on, a decimal point possibly
// among them (all before `end`), times 10^q.
std::uint64_t exact_long_decimal_mantissa(const unsigned char *first, int count, const unsigned char *end, int q,
                                          std::uint64_t floor_mantissa, int unit_exponent);

} // namespace quor

#endif
