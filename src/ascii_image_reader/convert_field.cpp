// The numeric field conversion: reads the number text at the start of a field
// and builds the correctly rounded double's bits with integer arithmetic
// only, so that neither the rounding mode nor the floating-point flags of the
// calling thread play any part.
//
// Up to 19 significant digits go to the fast path (eisel_lemire.h); a longer
// number goes there with its first 19 digits, once rounded down and once up.
// Whatever the fast path cannot settle goes to the exact comparison
// (exact_rounding.h) with all its digits.
#include "convert_field.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "big_integer.h"
#include "binary64.h"
#include "byte_class.h"
#include "eisel_lemire.h"
#include "exact_rounding.h"

namespace quor {
namespace {

// After the white space and the sign, the number text holds at most this
// many characters.
constexpr std::size_t k_number_text_limit = 349;

// Any 19 decimal digits fit in 64 bits.
constexpr int k_word_digits = 19;

// Exponent digits are read up to this magnitude and saturate there: far
// beyond any exponent that reaches the double range, and far from int's
// limits even with the digit count added.
constexpr int k_exponent_saturation = 100000000;

constexpr bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

constexpr std::uint64_t power_of_ten(int exponent) {
    std::uint64_t power = 1;
    for (; exponent > 0; --exponent) {
        power *= 10;
    }
    return power;
}

// Reads `count` digits from *p on, stepping over a decimal point, and moves
// *p past them. count <= 19.
std::uint64_t read_digits(const unsigned char **p, int count) {
    const unsigned char *c = *p;
    std::uint64_t value = 0;
    for (; count > 0; ++c) {
        if (*c != '.') {
            value = value * 10 + static_cast<unsigned>(*c - '0');
            --count;
        }
    }
    *p = c;
    return value;
}

big_integer read_big_decimal(const unsigned char *p, int count) {
    big_integer value = make_big_integer(0);
    while (count > 0) {
        const int chunk = count < k_word_digits ? count : k_word_digits;
        const std::uint64_t chunk_value = read_digits(&p, chunk);
        multiply_add(&value, power_of_ten(chunk), chunk_value);
        count -= chunk;
    }
    return value;
}

// The significant digits of the number text: `count` digits from `first` on,
// a decimal point possibly among them. value = digits * 10^exponent.
struct significant_digits {
    const unsigned char *first;
    int count;
    int exponent;
};

// The magnitude's bits for the digits w (w != 0) times 10^q.
std::uint64_t word_to_binary(std::uint64_t w, int q) {
    if (q > k_max_power_of_five) {
        return k_infinity_bits; // at least 10^309
    }
    if (q < k_min_power_of_five) {
        return 0; // below 10^19 * 10^-343, under half the smallest subnormal
    }
    binary_guess guess = eisel_lemire(w, q);
    if (!guess.decided) {
        guess.mantissa = round_exactly(make_big_integer(w), q, guess.floor_mantissa, guess.unit_exponent);
    }
    return binary64_bits(guess.mantissa, guess.unit_exponent);
}

// The magnitude's bits for more than 19 significant digits. The value lies
// in [w, w + 1) * 10^q for w its first 19 digits: when both ends round to the
// same double, so does the value.
std::uint64_t long_decimal_to_binary(const significant_digits &digits) {
    const unsigned char *p = digits.first;
    const std::uint64_t w = read_digits(&p, k_word_digits);
    const int q = digits.exponent + (digits.count - k_word_digits);
    if (q > k_max_power_of_five) {
        return k_infinity_bits;
    }
    if (q < k_min_power_of_five) {
        return 0;
    }
    const binary_guess low_end = eisel_lemire(w, q);
    if (low_end.decided) {
        const binary_guess high_end = eisel_lemire(w + 1, q);
        const std::uint64_t bits = binary64_bits(low_end.mantissa, low_end.unit_exponent);
        if (high_end.decided && binary64_bits(high_end.mantissa, high_end.unit_exponent) == bits) {
            return bits;
        }
    }
    const std::uint64_t mantissa = round_exactly(read_big_decimal(digits.first, digits.count), digits.exponent,
                                                 low_end.floor_mantissa, low_end.unit_exponent);
    return binary64_bits(mantissa, low_end.unit_exponent);
}

// The magnitude's bits for number text whose digits and decimal point fill
// text[0, digits_end), with the point at integer_digits when it has one, and
// more than 19 digits: they may hold leading zeros.
std::uint64_t many_digits_to_binary(const unsigned char *text, std::size_t digits_end, std::size_t integer_digits,
                                    int exponent) {
    std::size_t first = 0;
    while (first < digits_end && (text[first] == '0' || text[first] == '.')) {
        ++first;
    }
    if (first == digits_end) {
        return 0;
    }
    const bool point_follows = first < digits_end && integer_digits < digits_end && first <= integer_digits;
    const int count = static_cast<int>(digits_end - first) - (point_follows ? 1 : 0);
    const significant_digits digits{text + first, count, exponent};
    if (count > k_word_digits) {
        return long_decimal_to_binary(digits);
    }
    const unsigned char *p = digits.first;
    return word_to_binary(read_digits(&p, count), exponent);
}

} // namespace

field_conversion convert_field(const unsigned char *field, double *slot) {
    const unsigned char *p = field;
    while (has_class(*p, k_space_in_field)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }

    // Every loop stops at a byte that is no part of a number, and the field's
    // end (delimiter, zero byte or line feed) is such a byte: no read goes
    // beyond it.
    const unsigned char *const text = p;
    std::size_t length = 0;
    std::uint64_t mantissa = 0; // wraps beyond 19 digits, then read again
    while (length < k_number_text_limit && is_digit(text[length])) {
        mantissa = mantissa * 10 + static_cast<unsigned>(text[length] - '0');
        ++length;
    }
    const std::size_t integer_digits = length;
    std::size_t fraction_digits = 0;
    if (length < k_number_text_limit && text[length] == '.') {
        ++length;
        const std::size_t fraction_begin = length;
        while (length < k_number_text_limit && is_digit(text[length])) {
            mantissa = mantissa * 10 + static_cast<unsigned>(text[length] - '0');
            ++length;
        }
        fraction_digits = length - fraction_begin;
    }
    if (integer_digits + fraction_digits == 0) {
        return field_conversion{text + length, false};
    }
    const std::size_t digits_end = length;

    int exponent = 0;
    if (length < k_number_text_limit && (text[length] == 'e' || text[length] == 'E')) {
        ++length;
        const bool exponent_negative = length < k_number_text_limit && text[length] == '-';
        if (length < k_number_text_limit && (text[length] == '-' || text[length] == '+')) {
            ++length;
        }
        while (length < k_number_text_limit && is_digit(text[length])) {
            if (exponent < k_exponent_saturation) {
                exponent = exponent * 10 + (text[length] - '0');
            }
            ++length;
        }
        exponent = exponent_negative ? -exponent : exponent;
    }
    exponent -= static_cast<int>(fraction_digits);

    std::uint64_t bits = 0;
    if (integer_digits + fraction_digits > static_cast<std::size_t>(k_word_digits)) {
        bits = many_digits_to_binary(text, digits_end, integer_digits, exponent);
    } else if (mantissa != 0) {
        bits = word_to_binary(mantissa, exponent);
    }
    if (negative) {
        bits |= k_sign_bit;
    }
    std::memcpy(slot, &bits, sizeof bits);
    return field_conversion{text + length, true};
}

} // namespace quor
