// SPDX-License-Identifier: MIT
// A fixed-size unsigned big integer for the exact comparison of the number
// conversion: no heap, just enough limbs for the largest operand it meets.
#ifndef QUOR_ASCII_IMAGE_BIG_INTEGER_H
#define QUOR_ASCII_IMAGE_BIG_INTEGER_H

#include <cstdint>

#include "base/wide_multiply.h"

namespace quor {

// 1792 bits. The exact comparison needs at most about 1620: a 54-bit
// halfway mantissa times 5^672, the largest power a 349-digit number text
// within the double range leads to.
inline constexpr int k_big_integer_limbs = 28;

// Little-endian 64-bit limbs; limbs[size - 1] != 0 unless size == 0.
struct big_integer {
    std::uint64_t limbs[k_big_integer_limbs];
    int size;
};

inline big_integer make_big_integer(std::uint64_t value) {
    big_integer x{};
    x.limbs[0] = value;
    x.size = value != 0 ? 1 : 0;
    return x;
}

// x = x * factor + addend. A carry beyond the capacity is dropped: the
// callers' sizes are bounded far below it.
inline void multiply_add(big_integer *x, std::uint64_t factor, std::uint64_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < x->size; ++i) {
        const uint128_parts product = multiply_wide(x->limbs[i], factor);
        const std::uint64_t sum = product.low + carry;
        carry = product.high + (sum < carry ? 1U : 0U);
        x->limbs[i] = sum;
    }
    if (carry != 0 && x->size < k_big_integer_limbs) {
        x->limbs[x->size] = carry;
        ++x->size;
    }
}

// 5^27 is the largest power of five below 2^63.
inline constexpr int k_largest_limb_power_of_five = 27;

inline void multiply_by_power_of_five(big_integer *x, int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < k_largest_limb_power_of_five; ++i) {
        power *= 5;
    }
    for (; exponent >= k_largest_limb_power_of_five; exponent -= k_largest_limb_power_of_five) {
        multiply_add(x, power, 0);
    }
    std::uint64_t rest = 1;
    for (; exponent > 0; --exponent) {
        rest *= 5;
    }
    multiply_add(x, rest, 0);
}

// x = x * 2^bits, within the capacity.
inline void shift_left(big_integer *x, int bits) {
    if (x->size == 0 || bits <= 0) {
        return;
    }
    const int limb_shift = bits / 64;
    const int bit_shift = bits % 64;
    int new_size = x->size + limb_shift + (bit_shift != 0 ? 1 : 0);
    if (new_size > k_big_integer_limbs) {
        new_size = k_big_integer_limbs;
    }
    for (int i = new_size - 1; i >= limb_shift; --i) {
        const int source = i - limb_shift;
        const std::uint64_t high_part = source < x->size ? x->limbs[source] << bit_shift : 0;
        const std::uint64_t low_part =
            bit_shift != 0 && source >= 1 && source - 1 < x->size ? x->limbs[source - 1] >> (64 - bit_shift) : 0;
        x->limbs[i] = high_part | low_part;
    }
    for (int i = 0; i < limb_shift && i < new_size; ++i) {
        x->limbs[i] = 0;
    }
    x->size = new_size;
    while (x->size > 0 && x->limbs[x->size - 1] == 0) {
        --x->size;
    }
}

// -1, 0 or 1 as a < b, a == b, a > b.
inline int compare(const big_integer &a, const big_integer &b) {
    if (a.size != b.size) {
        return a.size < b.size ? -1 : 1;
    }
    for (int i = a.size - 1; i >= 0; --i) {
        if (a.limbs[i] != b.limbs[i]) {
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
    }
    return 0;
}

} // namespace quor

#endif
