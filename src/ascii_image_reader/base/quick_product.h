// SPDX-License-Identifier: MIT
// The constants of the quick step of the Eisel-Lemire method: w * 10^q
// rounded from the high word of one 64 x 64-bit product of w, shifted to
// its top bit, and the truncated power of five 5^q. The scalar conversion
// (number/eisel_lemire.h) and the batch kernels (kernel/) take them from
// here, so that both round alike.
#ifndef QUOR_ASCII_IMAGE_QUICK_PRODUCT_H
#define QUOR_ASCII_IMAGE_QUICK_PRODUCT_H

#include <cstdint>

#include "base/binary64.h"
#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "base/wide_multiply.h"

namespace quor {

// floor(log2(5^q)) is (q * k_log2_five_scale) >> k_log2_five_shift for
// every q of the power table (its generator checks the formula over that
// range); the vector kernels take the two numbers as they stand.
inline constexpr int k_log2_five_scale = 1217359;
inline constexpr int k_log2_five_shift = 19;

constexpr int floor_log2_power_of_five(int q) { return (q * k_log2_five_scale) >> k_log2_five_shift; }

// The table holds 5^q exactly for these q: 5^55 < 2^128.
inline constexpr int k_max_exact_power_of_five = 55;

// The powers for which any w (1 to 2^64 - 1) times 10^q is a normal, finite
// double, and the table's power is truncated: 10^-307 is above the smallest
// normal, 2^64 * 10^288 below the largest double, and 5^q is exact for q
// from 0 to 55.
inline constexpr int k_lowest_quick_power = -307;
inline constexpr int k_highest_quick_power = 288;

constexpr bool in_quick_normal_range(int q) {
    return (q >= k_lowest_quick_power && q < 0) || (q > k_max_exact_power_of_five && q <= k_highest_quick_power);
}

// The top bit of the 192-bit product is bit 190 or 191 (`top` 0 or 1, the
// high word's top bit); 53 bits from it on are kept, so the rounding bit is
// bit k_quick_rounding_bit + top of the high word, and the result's unit is
// 2^(k_quick_unit_offset + top + q + floor_log2_power_of_five(q) - w_shift)
// for w shifted left by w_shift.
inline constexpr int k_quick_rounding_bit = 9;
inline constexpr int k_quick_unit_offset = 11;

// Whether a product's high word `high`, whose rounding bit is bit `shift`
// (below 64), and high + 1 may round differently: only when the rounding
// bit is 0 and every bit below it is 1, so that high + 1 reaches the
// midpoint. With the rounding bit 1 and every bit below it 1, high + 1 is the
// next mantissa exactly, to which high rounds too (high is above the
// midpoint). That is the common case of a value a double holds exactly,
// such as 93.0 or 0.25: the truncated power puts the product just below it.
constexpr bool undecided_high_word(std::uint64_t high, int shift) {
    const std::uint64_t below_round_bit = (std::uint64_t{1} << shift) - 1;
    return (high & ((below_round_bit << 1) | 1)) == below_round_bit;
}

// The bits of w * 10^q (w != 0, q in_quick_normal_range) from the high
// word of the one product with `power_high`, the high word of the table's
// 5^q, or 0, which is no such result, when that word leaves the rounding
// undecided. Being normal and finite, the result needs no clamp at either
// end of the range.
QUOR_ALWAYS_INLINE std::uint64_t quick_product_bits(std::uint64_t w, int q, std::uint64_t power_high) {
    const int w_shift = zeros_above_highest_bit(w);
    const std::uint64_t high = multiply_wide(w << w_shift, power_high).high;
    const int top = static_cast<int>(high >> 63);
    const int shift = k_quick_rounding_bit + top;
    if (undecided_high_word(high, shift)) {
        return 0;
    }
    const int unit_exponent = k_quick_unit_offset + top + q + floor_log2_power_of_five(q) - w_shift;
    const std::uint64_t mantissa = ((high >> shift) + 1) >> 1;
    return (static_cast<std::uint64_t>(unit_exponent - k_min_unit_exponent) << (k_mantissa_bits - 1)) + mantissa;
}

} // namespace quor

#endif
