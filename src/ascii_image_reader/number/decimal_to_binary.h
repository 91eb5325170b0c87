// SPDX-License-Identifier: MIT
// The bits of w * 10^q for w of at most 19 digits, the conversion's common
// last step: an exact integer directly, everything else by the one product
// of eisel_lemire.h, and what that leaves undecided by the exact slow path
// (exact/exact_decimal.h), out of line.
#ifndef QUOR_ASCII_IMAGE_DECIMAL_TO_BINARY_H
#define QUOR_ASCII_IMAGE_DECIMAL_TO_BINARY_H

#include <bit>
#include <cstdint>

#include "base/binary64.h"
#include "base/inline_hints.h"
#include "exact/exact_decimal.h"
#include "number/eisel_lemire.h"

namespace quor {

// The bits of an integer below 2^53, which a double holds exactly.
// The conversion is exact, so it neither rounds nor raises a flag, whatever
// the rounding mode: one instruction where bits would take several.
inline std::uint64_t exact_integer_bits(std::uint64_t n) {
    return std::bit_cast<std::uint64_t>(static_cast<double>(static_cast<std::int64_t>(n)));
}

// 10^0 to 10^22: every power of ten that a double holds exactly (5^22 <
// 2^53), built by products that are all exact.
struct exact_powers_of_ten {
    double power[23];
};

constexpr exact_powers_of_ten make_exact_powers_of_ten() {
    exact_powers_of_ten table{};
    double power = 1;
    for (double &entry : table.power) {
        entry = power;
        power *= 10;
    }
    return table;
}

// Inside a read's nearest-rounding scope (nearest_rounding.h), w / 10^k for
// a double w that holds an integer below 2^53 exactly is one correctly
// rounded division: both operands are exact.
inline constexpr exact_powers_of_ten k_exact_powers_of_ten = make_exact_powers_of_ten();

// The magnitude's bits for the digits w (w != 0) times 10^q.
QUOR_ALWAYS_INLINE std::uint64_t decimal_to_binary(std::uint64_t w, int q) {
    if (q == 0 && w < k_hidden_bit << 1) {
        return exact_integer_bits(w);
    }
    if (in_quick_normal_range(q)) {
        const std::uint64_t bits = quick_normal_bits(w, q);
        if (bits != 0) {
            return bits;
        }
    }
    if (q > k_max_power_of_five) {
        return k_infinity_bits; // at least 10^309
    }
    if (q < k_min_power_of_five) {
        return 0; // below 10^19 * 10^-343, under half the smallest subnormal
    }
    const binary_guess guess = eisel_lemire(w, q);
    if (!guess.decided) {
        return binary64_bits(exact_short_decimal_mantissa(w, q, guess.floor_mantissa, guess.unit_exponent),
                             guess.unit_exponent);
    }
    return binary64_bits(guess.mantissa, guess.unit_exponent);
}

} // namespace quor

#endif
