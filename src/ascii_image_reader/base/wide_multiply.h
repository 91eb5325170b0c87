// SPDX-License-Identifier: MIT
// The full 128-bit product of two 64-bit integers, the one operation of the
// number conversion that plain C++ has no operator for.
#ifndef QUOR_ASCII_IMAGE_WIDE_MULTIPLY_H
#define QUOR_ASCII_IMAGE_WIDE_MULTIPLY_H

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
#include <intrin.h>
#endif

namespace quor {

struct uint128_parts {
    std::uint64_t high;
    std::uint64_t low;
};

inline uint128_parts multiply_wide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 uint128; // NOLINT(modernize-use-using): __extension__ needs typedef
    const uint128 product = static_cast<uint128>(a) * b;
    return uint128_parts{static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#elif defined(_MSC_VER) && !defined(__clang__) && defined(_M_X64)
    std::uint64_t high = 0;
    const std::uint64_t low = _umul128(a, b, &high);
    return uint128_parts{high, low};
#else
    // Four 32 x 32 products; no partial sum below can overflow 64 bits.
    const std::uint64_t a_low = a & 0xFFFFFFFFU;
    const std::uint64_t a_high = a >> 32;
    const std::uint64_t b_low = b & 0xFFFFFFFFU;
    const std::uint64_t b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_high = a_high * b_high;
    const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFFU) + (low_high & 0xFFFFFFFFU);
    return uint128_parts{high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                         (middle << 32) | (low_low & 0xFFFFFFFFU)};
#endif
}

} // namespace quor

#endif
