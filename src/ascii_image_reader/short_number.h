// The common number, read without a limit check per byte: at most 19
// digits in all (leading zeros included) and an exponent of at most 4
// digits. The caller vouches that k_short_number_window bytes may be read,
// so no load needs a check of its own, and such a number text (at most 53
// characters) stays far below the number text limit, so that limit needs no
// check either. Anything else (more digits, a longer exponent, no digit at
// all) is left to the general reading, which starts again from the text.
#ifndef QUOR_ASCII_IMAGE_SHORT_NUMBER_H
#define QUOR_ASCII_IMAGE_SHORT_NUMBER_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quor {

// The bytes read_short_number may read from the text on: two runs of up to
// 21 digits (4 bytes and two words each), the point, marker and sign, then
// one word for the exponent digits.
inline constexpr std::size_t k_short_number_window = 21 + 1 + 21 + 2 + 8;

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

// A run of digits from p on; its value wraps beyond 19 digits.
struct digit_words {
    int count; // 21 when the run goes on beyond 20 digits
    std::uint64_t value;
};

// The first digits one at a time: the branches follow the run's length,
// which the predictor learns for a column of like numbers, so the loads'
// addresses are known ahead and a short run costs no word arithmetic. A
// longer run goes on by whole words, then by the lanes of the partial word
// that ends it. The loads stay below p + 20.
inline digit_words read_digit_run(const unsigned char *p) {
    digit_words run{0, 0};
    for (; run.count < 4; ++run.count) {
        const unsigned digit = p[run.count] - 0U - '0';
        if (digit > 9) {
            return run;
        }
        run.value = run.value * 10 + digit;
    }
    word_digits word = leading_digits(p + 4);
    while (word.count == 8 && run.count < 12) {
        run = digit_words{run.count + 8, run.value * 100000000U + word.value};
        word = leading_digits(p + run.count);
    }
    run = digit_words{run.count + word.count, run.value * power_of_ten_up_to_19(word.count) + word.value};
    run.count += word.count == 8 ? 1 : 0; // 20 digits and perhaps more: too many
    return run;
}

inline constexpr int k_short_number_digits = 19;

struct short_number {
    bool taken;          // the number has this form; otherwise the rest means nothing
    std::uint64_t value; // the digits, as one integer
    int exponent;        // value * 10^exponent
    std::size_t length;  // of the number text from `text` on
};

// `text` follows the sign; k_short_number_window bytes from it may be read.
inline short_number read_short_number(const unsigned char *text) {
    const digit_words integer = read_digit_run(text);
    if (integer.count > k_short_number_digits) {
        return short_number{false, 0, 0, 0}; // a long number: no fraction to read for nothing
    }
    const unsigned char *p = text + integer.count;
    digit_words fraction{0, 0};
    if (*p == '.') {
        fraction = read_digit_run(p + 1);
        p += 1 + fraction.count;
    }
    const int digits = integer.count + fraction.count;
    const bool taken = digits > 0 && digits <= k_short_number_digits;
    // Only a taken number needs its value; the index stays in the table.
    const std::uint64_t value = integer.value * power_of_ten_up_to_19(taken ? fraction.count : 0) + fraction.value;
    short_number number{taken, value, -fraction.count, 0};
    if ((*p | 0x20U) == 'e') {
        ++p;
        const bool negative = *p == '-';
        p += (*p == '-' || *p == '+') ? 1 : 0;
        const word_digits exponent = leading_digits(p);
        number.taken = number.taken && exponent.count <= 4;
        number.exponent += negative ? -static_cast<int>(exponent.value) : static_cast<int>(exponent.value);
        p += exponent.count;
    }
    number.length = static_cast<std::size_t>(p - text);
    return number;
}

} // namespace quor

#endif
