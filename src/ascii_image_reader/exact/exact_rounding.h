// SPDX-License-Identifier: MIT
// The exact step of the number conversion: decides between two adjacent
// doubles by comparing the decimal value with their halfway point, in big
// integers, both sides scaled to whole numbers by powers of 2 and 5.
#ifndef QUOR_ASCII_IMAGE_EXACT_ROUNDING_H
#define QUOR_ASCII_IMAGE_EXACT_ROUNDING_H

#include <cstdint>

#include "exact/big_integer.h"

namespace quor {

// The value is decimal * 10^q, and lies in [floor_mantissa,
// floor_mantissa + 1.5) units of 2^unit_exponent. Returns its correctly
// rounded mantissa in that unit: floor_mantissa or floor_mantissa + 1, ties
// to even.
inline std::uint64_t round_exactly(big_integer decimal, int q, std::uint64_t floor_mantissa, int unit_exponent) {
    // decimal * 5^q * 2^q against (2 * floor_mantissa + 1) * 2^(unit_exponent - 1).
    big_integer halfway = make_big_integer(2 * floor_mantissa + 1);
    if (q >= 0) {
        multiply_by_power_of_five(&decimal, q);
    } else {
        multiply_by_power_of_five(&halfway, -q);
    }
    const int binary_difference = q - (unit_exponent - 1);
    if (binary_difference > 0) {
        shift_left(&decimal, binary_difference);
    } else {
        shift_left(&halfway, -binary_difference);
    }
    const int order = compare(decimal, halfway);
    if (order == 0) {
        return floor_mantissa + (floor_mantissa & 1);
    }
    return order < 0 ? floor_mantissa : floor_mantissa + 1;
}

} // namespace quor

#endif
