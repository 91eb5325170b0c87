// SPDX-License-Identifier: MIT
// Bit scans of a word known not to be zero. std::countr_zero and
// std::countl_zero must also give 64 for zero, which costs a test and a
// branch on a processor without the BMI scans (the x86-64 baseline); the
// conversion's words are never zero where it asks, so one scan does.
#ifndef QUOR_ASCII_IMAGE_BIT_SCAN_H
#define QUOR_ASCII_IMAGE_BIT_SCAN_H

#include <bit>
#include <cstdint>

namespace quor {

// The index of the lowest set bit of x != 0.
inline int lowest_set_bit(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(x);
#else
    return std::countr_zero(x);
#endif
}

// The zero bits above the highest set bit of x != 0.
inline int zeros_above_highest_bit(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(x);
#else
    return std::countl_zero(x);
#endif
}

} // namespace quor

#endif
