// SPDX-License-Identifier: MIT
// IEEE 754 double precision, as the bits the number conversion assembles
// with integer arithmetic.
#ifndef QUOR_ASCII_IMAGE_BINARY64_H
#define QUOR_ASCII_IMAGE_BINARY64_H

#include <cstdint>

namespace quor {

inline constexpr int k_mantissa_bits = 53; // with the implicit leading bit
inline constexpr std::uint64_t k_hidden_bit = std::uint64_t{1} << (k_mantissa_bits - 1);
inline constexpr int k_min_unit_exponent = -1074; // the unit of a subnormal: 2^-1074
inline constexpr int k_max_unit_exponent = 971;   // 2^971 * (2^53 - 1) is the largest double
inline constexpr std::uint64_t k_infinity_bits = 0x7FF0000000000000U;
inline constexpr std::uint64_t k_sign_bit = std::uint64_t{1} << 63;

// The bits of mantissa * 2^unit_exponent, a rounded result: mantissa is at
// most 2^53, and below 2^52 (zero included) only with the subnormal unit
// 2^-1074. The exponent field is unit_exponent + 1074 plus the mantissa's
// bit 52 (the hidden bit adds one), so adding the mantissa is the whole
// encoding: a round-up to 2^53 carries into the next binade, and a
// subnormal has field 0. Beyond the largest double the field reaches 2047,
// and the result is infinity.
constexpr std::uint64_t binary64_bits(std::uint64_t mantissa, int unit_exponent) {
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(unit_exponent - k_min_unit_exponent) << (k_mantissa_bits - 1)) + mantissa;
    return bits < k_infinity_bits ? bits : k_infinity_bits;
}

static_assert(binary64_bits(0, k_min_unit_exponent) == 0);
static_assert(binary64_bits(1, k_min_unit_exponent) == 1);
static_assert(binary64_bits(k_hidden_bit, k_min_unit_exponent) == 0x0010000000000000U);
static_assert(binary64_bits(k_hidden_bit << 1, -52) == 0x4000000000000000U); // 2^53 * 2^-52 = 2
static_assert(binary64_bits((k_hidden_bit << 1) - 1, k_max_unit_exponent) == 0x7FEFFFFFFFFFFFFFU);
static_assert(binary64_bits(k_hidden_bit << 1, k_max_unit_exponent) == k_infinity_bits);
static_assert(binary64_bits(k_hidden_bit, 1035) == k_infinity_bits);

} // namespace quor

#endif
