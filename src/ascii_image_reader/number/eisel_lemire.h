// SPDX-License-Identifier: MIT
// The fast path of the number conversion: w * 10^q rounded to a double from
// one 64 x 128-bit product with a truncated power of five (the Eisel-Lemire
// method). The product brackets the exact value; when the bracket holds no
// rounding boundary, the result is decided, otherwise the exact comparison
// takes over with the bracket's lower end as its candidate.
#ifndef QUOR_ASCII_IMAGE_EISEL_LEMIRE_H
#define QUOR_ASCII_IMAGE_EISEL_LEMIRE_H

#include <bit>
#include <cstdint>

#include "base/binary64.h"
#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "base/quick_product.h"
#include "base/wide_multiply.h"
#include "number/power_of_five_table.h"

namespace quor {

struct binary_guess {
    bool decided;                 // mantissa is the correctly rounded result
    std::uint64_t mantissa;       // in units of 2^unit_exponent
    std::uint64_t floor_mantissa; // the value lies in [floor_mantissa, floor_mantissa + 1.5) units
    int unit_exponent;
};

// Where the result's bits start in a product whose high word is z2 (at
// least 2^62): the rounding bit's position in z2, and the result's unit.
struct rounding_position {
    int shift;         // the rounding bit is bit `shift` of z2 (or beyond it, for shift >= 64)
    int unit_exponent; // the unit of the result is 2^unit_exponent
};

QUOR_ALWAYS_INLINE rounding_position find_rounding_position(std::uint64_t z2, int scale) {
    const int top_bit = 190 + static_cast<int>(z2 >> 63);
    // The result keeps the bits of the product from `cut` up: 53 of them, or
    // fewer where the subnormal unit 2^-1074 stops it.
    const int normal_cut = top_bit - (k_mantissa_bits - 1);
    const int cut = normal_cut > k_min_unit_exponent - scale ? normal_cut : k_min_unit_exponent - scale;
    // cut - 1 >= 128 + 9: the rounding bit lies in z2 or above it.
    return rounding_position{cut - 1 - 128, cut + scale};
}

// The bits of w * 10^q (w != 0, q in_quick_normal_range) from the high word
// of the one product, or 0 where that word leaves the rounding undecided:
// eisel_lemire's quick step alone, for the common number.
QUOR_ALWAYS_INLINE std::uint64_t quick_normal_bits(std::uint64_t w, int q) {
    return quick_product_bits(w, q, k_powers_of_five[q - k_min_power_of_five].high);
}

// w != 0 and k_min_power_of_five <= q <= k_max_power_of_five.
QUOR_ALWAYS_INLINE binary_guess eisel_lemire(std::uint64_t w, int q) {
    const power_of_five_entry &power = k_powers_of_five[q - k_min_power_of_five];
    const int w_shift = zeros_above_highest_bit(w);
    const std::uint64_t normal_w = w << w_shift;
    // value = exact product * 2^scale.
    const int scale = q - (127 - floor_log2_power_of_five(q)) - w_shift;
    const bool exact_power = q >= 0 && q <= k_max_exact_power_of_five;

    // z = normal_w * power, 192 bits: z2 z1 z0. The exact power lies in
    // [power, power + 1), so the exact product lies in [z, z + normal_w).
    const uint128_parts upper = multiply_wide(normal_w, power.high);

    // Usually the high product alone settles it: z and z + normal_w both lie
    // in [upper * 2^64, (upper.high + 2) * 2^128), so their high words are
    // upper.high or upper.high + 1, which round alike (undecided_high_word).
    const rounding_position quick = find_rounding_position(upper.high, scale);
    if (!exact_power && quick.shift < 64) {
        if (!undecided_high_word(upper.high, quick.shift)) {
            const std::uint64_t with_round_bit = upper.high >> quick.shift;
            return binary_guess{true, (with_round_bit + 1) >> 1, with_round_bit >> 1, quick.unit_exponent};
        }
    }

    const uint128_parts lower = multiply_wide(normal_w, power.low);
    const std::uint64_t z0 = lower.low;
    const std::uint64_t z1 = upper.low + lower.high;
    const std::uint64_t z2 = upper.high + (z1 < upper.low ? 1U : 0U);
    const rounding_position position = find_rounding_position(z2, scale);
    const int shift = position.shift;
    const std::uint64_t with_round_bit = shift < 64 ? z2 >> shift : 0;
    const std::uint64_t floor_mantissa = with_round_bit >> 1;

    if (exact_power) {
        // The product is exact: round to nearest, ties to even.
        const bool below_round_bit_zero = shift < 64 && (z2 & ((std::uint64_t{1} << shift) - 1)) == 0;
        const bool tie = (with_round_bit & 1) != 0 && below_round_bit_zero && z1 == 0 && z0 == 0;
        const std::uint64_t rounded = tie ? floor_mantissa + (floor_mantissa & 1) : (with_round_bit + 1) >> 1;
        return binary_guess{true, rounded, floor_mantissa, position.unit_exponent};
    }
    // z + normal_w < 2^192, so the upper end cannot carry out of z2.
    const std::uint64_t z0_upper = z0 + normal_w;
    const std::uint64_t z1_upper = z1 + (z0_upper < z0 ? 1U : 0U);
    const std::uint64_t z2_upper = z2 + (z1_upper < z1 ? 1U : 0U);
    const std::uint64_t upper_with_round_bit = shift < 64 ? z2_upper >> shift : 0;
    const std::uint64_t rounded = (with_round_bit + 1) >> 1;
    if (rounded == (upper_with_round_bit + 1) >> 1) {
        return binary_guess{true, rounded, floor_mantissa, position.unit_exponent};
    }
    return binary_guess{false, floor_mantissa, floor_mantissa, position.unit_exponent};
}

} // namespace quor

#endif
