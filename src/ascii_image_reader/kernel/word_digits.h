// SPDX-License-Identifier: MIT
// Digits a word at a time: eight bytes loaded as one word, the value of
// its leading digits, and the powers of ten that join such values.
#ifndef QUOR_ASCII_IMAGE_WORD_DIGITS_H
#define QUOR_ASCII_IMAGE_WORD_DIGITS_H

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/byte_swap.h"

namespace quor {

constexpr std::uint64_t short_power_of_ten(int exponent) {
    std::uint64_t power = 1;
    for (; exponent > 0; --exponent) {
        power *= 10;
    }
    return power;
}

// 10^0 to 10^19, all that fit in 64 bits.
struct short_powers_of_ten {
    std::uint64_t power[20];
};

constexpr short_powers_of_ten make_short_powers_of_ten() {
    short_powers_of_ten table{};
    for (int i = 0; i < 20; ++i) {
        table.power[i] = short_power_of_ten(i);
    }
    return table;
}

inline constexpr short_powers_of_ten k_short_powers_of_ten = make_short_powers_of_ten();

inline std::uint64_t power_of_ten_up_to_19(int exponent) { return k_short_powers_of_ten.power[exponent]; }

// Eight bytes as one word, the first byte in the lowest lane.
inline std::uint64_t load_word(const unsigned char *p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = byte_swap(word);
    }
    return word;
}

// The leading digits of one word: how many (0 to 8) and their value.
struct word_digits {
    int count;
    std::uint64_t value;
};

// The top bit of each lane of digit lanes (ASCII digits less '0') that held
// no digit: a digit lane is at most 9, and anything from 10 up reaches the
// top bit with 0x76 added (the top bit cleared first, so no lane carries).
constexpr std::uint64_t non_digit_lanes(std::uint64_t lanes) {
    return (((lanes & 0x7F7F7F7F7F7F7F7FU) + 0x7676767676767676U) | lanes) & 0x8080808080808080U;
}

// The value of eight digit lanes (0-9 each), the first in the lowest lane:
// pairs, then quadruples, then the whole, each step one multiply for all
// lanes at once. No lane overflows: 99 < 2^8, 9999 < 2^16.
constexpr std::uint64_t eight_lane_value(std::uint64_t lanes) {
    lanes = (lanes * 10 + (lanes >> 8)) & 0x00FF00FF00FF00FFU;
    lanes = (lanes * 100 + (lanes >> 16)) & 0x0000FFFF0000FFFFU;
    return (lanes & 0xFFFFU) * 10000 + (lanes >> 32);
}

// The value of the leading `count` (0 to 8) of eight digit lanes: shifted
// up, the lanes not wanted fall out, and the missing ones read as leading
// zeros. The shift, 64 - 8 * count, is made in two halves, so that a count
// of 0 needs no branch.
constexpr std::uint64_t leading_lanes_value(std::uint64_t lanes, int count) {
    const int half_shift = 32 - 4 * count;
    return eight_lane_value((lanes << half_shift) << half_shift);
}

// ASCII digits become 0-9 under the xor with '0'. Shifted up by the
// missing lanes (in two steps, so that a count of 0 needs no 64-bit shift),
// the digits read as an eight-digit number with leading zeros.
inline word_digits leading_digits(const unsigned char *p) {
    const std::uint64_t lanes = load_word(p) ^ 0x3030303030303030U;
    const int count = std::countr_zero(non_digit_lanes(lanes)) >> 3; // 8 when all are digits
    const std::uint64_t digits = (lanes << (56 - 8 * (count & 7))) << 8;
    return word_digits{count, eight_lane_value(count == 8 ? lanes : digits)};
}

// The most decimal digits that a 64-bit integer always holds.
inline constexpr int k_short_number_digits = 19;

// Reads `count` digits from *p on, stepping over a decimal point, and moves
// *p past them. count <= 19. The digits and the point lie before `end`:
// eight of them are read as one word wherever eight bytes remain before it.
inline std::uint64_t read_digits(const unsigned char **p, int count, const unsigned char *end) {
    const unsigned char *c = *p;
    std::uint64_t value = 0;
    while (count >= 8 && end - c >= 8) {
        const std::uint64_t lanes = load_word(c) ^ 0x3030303030303030U;
        const std::uint64_t non_digits = non_digit_lanes(lanes);
        if (non_digits == 0) {
            value = value * power_of_ten_up_to_19(8) + eight_lane_value(lanes);
            c += 8;
            count -= 8;
            continue;
        }
        // The point: the digits before it, then on from the byte after it.
        const int before = std::countr_zero(non_digits) >> 3;
        value = value * power_of_ten_up_to_19(before) + leading_lanes_value(lanes, before);
        c += before + 1;
        count -= before;
    }
    for (; count > 0; ++c) {
        if (*c != '.') {
            value = value * 10 + static_cast<unsigned>(*c - '0');
            --count;
        }
    }
    *p = c;
    return value;
}

} // namespace quor

#endif
