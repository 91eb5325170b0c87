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
// most 2^53 and, below 2^52, the unit is the subnormal one. A mantissa of
// 2^53 (a round-up that carried out) moves to the next binade; beyond the
// largest double the result is infinity.
constexpr std::uint64_t binary64_bits(std::uint64_t mantissa, int unit_exponent) {
    if (mantissa == 0) {
        return 0;
    }
    if (mantissa == k_hidden_bit << 1) {
        mantissa = k_hidden_bit;
        ++unit_exponent;
    }
    if (unit_exponent > k_max_unit_exponent) {
        return k_infinity_bits;
    }
    // For a normal mantissa the hidden bit adds one to the biased exponent
    // field; a subnormal has unit exponent -1074 and field 0.
    return (static_cast<std::uint64_t>(unit_exponent - k_min_unit_exponent) << (k_mantissa_bits - 1)) + mantissa;
}

} // namespace quor

#endif
