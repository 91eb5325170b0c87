// SPDX-License-Identifier: MIT
// Decimal texts of the shapes the conversion meets, made from a seeded
// generator: shared by the differential test and the conversion benchmark,
// so that both see the same kinds of numbers.
#ifndef QUOR_TEST_NUMBER_TEXTS_H
#define QUOR_TEST_NUMBER_TEXTS_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "support/bits.h"

namespace quor_test {

using generator = std::mt19937_64;

// The shortest text that reads back as d.
inline std::string shortest(double d) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

// `count` random digits, the first not a zero.
inline std::string random_digits(generator &rng, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) {
        digits.push_back(static_cast<char>('0' + rng() % 10));
    }
    if (digits[0] == '0') {
        digits[0] = static_cast<char>('1' + rng() % 9);
    }
    return digits;
}

// A finite double with the sign bit clear, subnormals included, every bit
// pattern alike likely.
inline double random_finite(generator &rng) {
    for (;;) {
        const double d = double_from_bits(rng() & 0x7FFFFFFFFFFFFFFFU);
        if (std::isfinite(d)) {
            return d;
        }
    }
}

// The decimal text of the midpoint between d > 0 and the next double up,
// with `digits` significant digits; x87 long double holds it exactly.
inline std::string midpoint_text(generator &rng, int digits) {
    for (;;) {
        const double d = random_finite(rng);
        const double next = std::nextafter(d, HUGE_VAL);
        if (!std::isfinite(next)) {
            continue;
        }
        const long double midpoint = (static_cast<long double>(d) + static_cast<long double>(next)) / 2;
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, midpoint);
        return buffer;
    }
}

} // namespace quor_test

#endif
