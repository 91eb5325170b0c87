// SPDX-License-Identifier: MIT
// Every entry of the power-of-five table against exact big-integer
// arithmetic: entry q is floor(5^q * 2^s), s = 127 - floor(log2(5^q)), and
// lies in [2^127, 2^128).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "number/eisel_lemire.h"
#include "number/power_of_five_table.h"

namespace {

// Plain little-endian 32-bit limbs: slow, simple, independent of the
// library's big integer.
using natural = std::vector<std::uint32_t>;

// Drops high zero limbs, so each number has one form and zero is the empty vector. compare needs
// this to rank numbers by their size.
void trim(natural *x) {
    while (!x->empty() && x->back() == 0) {
        x->pop_back();
    }
}

natural multiply(natural x, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t &limb : x) {
        // The largest case, (2^32 - 1)^2 + (2^32 - 1) = 2^64 - 2^32, still fits, so the carry
        // stays below 2^32 and one extra limb is enough.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        x.push_back(static_cast<std::uint32_t>(carry));
    }
    return x;
}

natural add_one(natural x) {
    for (std::uint32_t &limb : x) {
        // A limb that wraps to 0 passes the carry on: {0xFFFFFFFF} becomes {0, 1}.
        if (++limb != 0) {
            return x;
        }
    }
    x.push_back(1);
    return x;
}

// Needs bits >= 0. Whole limbs go in as zeros at the low end, and the remaining bits move across
// limbs: {0x80000000} shifted by 33 gives {0, 0, 1}.
natural shift_left(const natural &x, int bits) {
    natural result(static_cast<std::size_t>(bits / 32), 0);
    std::uint32_t carry = 0;
    const int shift = bits % 32;
    for (const std::uint32_t limb : x) {
        // A shift of 0 is handled apart because shifting a 32-bit limb right by 32 is undefined.
        result.push_back(shift == 0 ? limb : (limb << shift) | carry);
        carry = shift == 0 ? 0 : limb >> (32 - shift);
    }
    result.push_back(carry);
    trim(&result);
    return result;
}

// Works on copies, so trimming leaves the caller's numbers alone. With equal sizes, the highest
// limb that differs decides.
int compare(natural a, natural b) {
    trim(&a);
    trim(&b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

natural power_of_five(int exponent) {
    natural x{1};
    for (int i = 0; i < exponent; ++i) {
        x = multiply(x, 5);
    }
    return x;
}

natural from_entry(const quor::power_of_five_entry &entry) {
    return natural{static_cast<std::uint32_t>(entry.low), static_cast<std::uint32_t>(entry.low >> 32),
                   static_cast<std::uint32_t>(entry.high), static_cast<std::uint32_t>(entry.high >> 32)};
}

TEST(PowerOfFiveTable, EveryEntryIsTheTruncatedPower) {
    for (int q = quor::k_min_power_of_five; q <= quor::k_max_power_of_five; ++q) {
        const quor::power_of_five_entry &entry = quor::k_powers_of_five[q - quor::k_min_power_of_five];
        ASSERT_EQ(entry.high >> 63, 1U) << q; // at least 2^127
        // For q = 1, floor(log2(5)) = 2 and s = 125, so the entry is 5 * 2^125. From q = 56 on,
        // 5^q exceeds 2^128 and s is negative.
        const int s = 127 - quor::floor_log2_power_of_five(q);
        const natural t = from_entry(entry);
        const natural t_next = add_one(t);
        if (q >= 0) {
            // t <= 5^q * 2^s < t + 1, both sides scaled to integers.
            const natural five = power_of_five(q);
            // A negative s would mean dividing 5^q, so both bounds are multiplied by 2^-s instead
            // and no fraction is lost.
            const natural lower = s >= 0 ? t : shift_left(t, -s);
            const natural upper = s >= 0 ? t_next : shift_left(t_next, -s);
            const natural scaled = s >= 0 ? shift_left(five, s) : five;
            EXPECT_LE(compare(lower, scaled), 0) << q;
            EXPECT_LT(compare(scaled, upper), 0) << q;
            // Truncation drops nothing in this range, so the lower bound must be met exactly.
            if (q <= quor::k_max_exact_power_of_five) {
                EXPECT_EQ(compare(lower, scaled), 0) << q << " should be exact";
            }
        } else {
            // t <= 2^s / 5^-q < t + 1, that is t * 5^-q <= 2^s < (t + 1) * 5^-q.
            natural lower = t;
            natural upper = t_next;
            // Multiplying both bounds by 5^-q avoids a division. s is at least 128 here, so the
            // shift below is valid: q = -1 gives s = 130 and compares with 2^130.
            for (int i = 0; i < -q; ++i) {
                lower = multiply(lower, 5);
                upper = multiply(upper, 5);
            }
            const natural two = shift_left(natural{1}, s);
            EXPECT_LE(compare(lower, two), 0) << q;
            EXPECT_LT(compare(two, upper), 0) << q;
        }
    }
}

} // namespace
