// Digits a word at a time: eight bytes loaded as one word, the value of
// its leading digits, and the powers of ten that join such values.
#ifndef QUOR_ASCII_IMAGE_WORD_DIGITS_H
#define QUOR_ASCII_IMAGE_WORD_DIGITS_H

#include <bit>
#include <cstdint>
#include <cstring>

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
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) {
            swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFFU);
        }
        word = swapped;
    }
    return word;
}

// The leading digits of one word: how many (0 to 8) and their value.
struct word_digits {
    int count;
    std::uint64_t value;
};

// ASCII digits become 0-9 under the xor with '0', and adding 6 carries a
// lane into its high nibble only from 10 up; a lane's carry can only spoil
// the lanes above it, so the lowest flagged lane is the first non-digit.
// Shifted up by the missing lanes (in two steps, so that a count of 0 needs
// no 64-bit shift), the digits read as an eight-digit number with leading
// zeros: pairs, then quadruples, then the whole, each step one multiply.
inline word_digits leading_digits(const unsigned char *p) {
    const std::uint64_t lanes = load_word(p) ^ 0x3030303030303030U;
    const std::uint64_t non_digits = ((lanes + 0x0606060606060606U) | lanes) & 0xF0F0F0F0F0F0F0F0U;
    const int count = std::countr_zero(non_digits) >> 3; // 8 when all are digits
    std::uint64_t digits = (lanes << (56 - 8 * (count & 7))) << 8;
    digits = count == 8 ? lanes : digits;
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFU;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFU;
    return word_digits{count, (digits & 0xFFFFU) * 10000 + (digits >> 32)};
}

// The most digits a 64-bit word always holds.
inline constexpr int k_short_number_digits = 19;

} // namespace quor

#endif
