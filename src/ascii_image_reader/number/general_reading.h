// SPDX-License-Identifier: MIT
// The general reading of a number (number/convert_field.h's last road): any
// number text, white space and sign first, up to 349 characters, its bits
// built with integer arithmetic only, so that neither the rounding mode nor
// the floating-point flags of the calling thread play any part.
//
// Up to 19 significant digits go to the fast path (eisel_lemire.h); a longer
// number goes there with its first 19 digits, once rounded down and once up.
// Whatever the fast path cannot settle goes to the exact slow path
// (exact/exact_decimal.h) with all its digits.
//
// Written once for two readings: convert_number<true>, which may read every
// byte up to a limit (the library's, convert_field.cpp), and
// convert_number<false>, which reads each byte only once the one before it
// is known to belong to the number (the tests' reference, for fields that
// end in their terminator). Every function has internal linkage, as in a
// source file's unnamed namespace: each of the two source files that
// include this header compiles its own reading.
#ifndef QUOR_ASCII_IMAGE_GENERAL_READING_H
#define QUOR_ASCII_IMAGE_GENERAL_READING_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/binary64.h"
#include "base/byte_class.h"
#include "base/inline_hints.h"
#include "exact/exact_decimal.h"
#include "kernel/word_digits.h"
#include "number/convert_field.h"
#include "number/decimal_to_binary.h"
#include "number/eisel_lemire.h"

namespace quor::general_reading {

// After the white space and the sign, the number text holds at most this
// many characters.
constexpr std::size_t k_number_text_limit = 349;

// Exponent digits are read up to this magnitude and saturate there: far
// beyond any exponent that reaches the double range, and far from int's
// limits even with the digit count added.
constexpr int k_exponent_saturation = 100000000;

// A run of digits being read: the number text's length so far and the
// digits' value (wrapping beyond 19 digits).
struct digit_run {
    std::size_t length;
    std::uint64_t value;
};

// Adds `count` (0 to 8) digit lanes, the first in the lowest byte, to the run.
static inline digit_run add_lanes(digit_run run, std::uint64_t lanes, int count) {
    return digit_run{run.length + static_cast<std::size_t>(count),
                     run.value * power_of_ten_up_to_19(count) + leading_lanes_value(lanes, count)};
}

// Once a run holds more than 19 digits (a length of 21 leaves room for the
// decimal point), its value no longer matters: a number of more than 19
// digits is read again from its text. Only the run's end is wanted then.
constexpr std::size_t k_value_needed_below = 21;

// Advances a run of digits too long to need its value to its end (the
// first non-digit or the number text limit).
template <bool bounded>
QUOR_ALWAYS_INLINE static digit_run skip_digits(const unsigned char *text, const unsigned char *limit, digit_run run) {
    if constexpr (bounded) {
        const auto before_limit = static_cast<std::size_t>(limit - text);
        const std::size_t stop = before_limit < k_number_text_limit ? before_limit : k_number_text_limit;
        while (run.length + 8 <= stop) {
            const std::uint64_t lanes = load_word(text + run.length) ^ 0x3030303030303030U;
            const std::uint64_t non_digits = non_digit_lanes(lanes);
            if (non_digits != 0) {
                run.length += static_cast<std::size_t>(std::countr_zero(non_digits) / 8);
                return run;
            }
            run.length += 8;
        }
    }
    while (!bounded && run.length + 8 <= k_number_text_limit) {
        const unsigned char *chunk = text + run.length;
        for (int count = 0; count < 8; ++count) {
            if (!is_digit(chunk[count])) {
                run.length += static_cast<std::size_t>(count);
                return run;
            }
        }
        run.length += 8;
    }
    while (run.length < k_number_text_limit && is_digit(text[run.length])) {
        ++run.length;
    }
    return run;
}

// Folds the digits from text[run.length] on into run.value, stopping at the
// first non-digit or at the number text limit.
//
// With a `limit` (bytes up to it may be read), eight bytes at a time are
// loaded and tested at once (non_digit_lanes): the lowest flagged lane is
// the first non-digit.
//
// Without one, a field can end anywhere: each byte is read only once the one
// before it is known to be a digit.
template <bool bounded>
QUOR_ALWAYS_INLINE static digit_run take_digits(const unsigned char *text, const unsigned char *limit, digit_run run) {
    if constexpr (bounded) {
        // Short runs are read faster one byte at a time, with the length
        // learnt by the branch predictor, than through the sum of eight
        // lanes: only after four digits does the run switch to words.
        for (int count = 0; count < 4 && run.length < k_number_text_limit; ++count) {
            const unsigned digit = static_cast<unsigned>(text[run.length]) - '0';
            if (digit > 9) {
                return run;
            }
            run = digit_run{run.length + 1, run.value * 10 + digit};
        }
        // The field's end lies before limit, so limit > text.
        const auto before_limit = static_cast<std::size_t>(limit - text);
        const std::size_t stop = before_limit < k_number_text_limit ? before_limit : k_number_text_limit;
        while (run.length + 8 <= stop) {
            if (run.length >= k_value_needed_below) {
                return skip_digits<bounded>(text, limit, run);
            }
            const std::uint64_t lanes = load_word(text + run.length) ^ 0x3030303030303030U;
            const std::uint64_t non_digits = non_digit_lanes(lanes);
            if (non_digits != 0) {
                return add_lanes(run, lanes, std::countr_zero(non_digits) / 8);
            }
            run = add_lanes(run, lanes, 8);
        }
    }
    // Eight digits to a chunk, each chunk's value a chain of its own, so
    // that the chains of successive chunks overlap.
    while (!bounded && run.length + 8 <= k_number_text_limit) {
        if (run.length >= k_value_needed_below) {
            return skip_digits<bounded>(text, limit, run);
        }
        const unsigned char *chunk = text + run.length;
        std::uint64_t chunk_value = 0;
        for (int count = 0; count < 8; ++count) {
            const unsigned digit = static_cast<unsigned>(chunk[count]) - '0';
            if (digit > 9) {
                return digit_run{run.length + static_cast<std::size_t>(count),
                                 run.value * power_of_ten_up_to_19(count) + chunk_value};
            }
            chunk_value = chunk_value * 10 + digit;
        }
        run = digit_run{run.length + 8, run.value * power_of_ten_up_to_19(8) + chunk_value};
    }
    // The last digits before the number text limit, or before `limit`.
    for (; run.length < k_number_text_limit && is_digit(text[run.length]); ++run.length) {
        run.value = run.value * 10 + static_cast<unsigned>(text[run.length] - '0');
    }
    return run;
}

// The significant digits of the number text: `count` digits from `first` on,
// a decimal point possibly among them. value = digits * 10^exponent.
struct significant_digits {
    const unsigned char *first;
    const unsigned char *end; // of the digits and the point
    int count;
    int exponent;
};

// The magnitude's bits for more than 19 significant digits. The value lies
// in [w, w + 1) * 10^q for w its first 19 digits: when both ends round to the
// same double, so does the value.
static std::uint64_t long_decimal_to_binary(const significant_digits &digits) {
    const unsigned char *p = digits.first;
    const std::uint64_t w = read_digits(&p, k_short_number_digits, digits.end);
    const int q = digits.exponent + (digits.count - k_short_number_digits);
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
    const std::uint64_t mantissa = exact_long_decimal_mantissa(digits.first, digits.count, digits.end, digits.exponent,
                                                               low_end.floor_mantissa, low_end.unit_exponent);
    return binary64_bits(mantissa, low_end.unit_exponent);
}

// The magnitude's bits for number text whose digits and decimal point fill
// text[0, digits_end), with the point at integer_digits when it has one, and
// more than 19 digits: they may hold leading zeros.
QUOR_NEVER_INLINE static std::uint64_t many_digits_to_binary(const unsigned char *text, std::size_t digits_end,
                                                             std::size_t integer_digits, int exponent) {
    std::size_t first = 0;
    while (first < digits_end && (text[first] == '0' || text[first] == '.')) {
        ++first;
    }
    if (first == digits_end) {
        return 0;
    }
    const bool point_follows = integer_digits < digits_end && first < integer_digits;
    const int count = static_cast<int>(digits_end - first) - (point_follows ? 1 : 0);
    const significant_digits digits{text + first, text + digits_end, count, exponent};
    if (count > k_short_number_digits) {
        return long_decimal_to_binary(digits);
    }
    const unsigned char *p = digits.first;
    return decimal_to_binary(read_digits(&p, count, text + digits_end), exponent);
}

template <bool bounded>
static field_conversion convert_number(const unsigned char *field, const unsigned char *limit, double *slot) {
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
    digit_run run = take_digits<bounded>(text, limit, digit_run{0, 0});
    const std::size_t integer_digits = run.length;
    std::size_t fraction_digits = 0;
    if (run.length < k_number_text_limit && text[run.length] == '.') {
        ++run.length;
        const std::size_t fraction_begin = run.length;
        run = take_digits<bounded>(text, limit, run);
        fraction_digits = run.length - fraction_begin;
    }
    std::size_t length = run.length;
    const std::uint64_t mantissa = run.value; // meaningless beyond 19 digits: read again then
    if (integer_digits + fraction_digits == 0) {
        return field_conversion{text + length, false};
    }
    const std::size_t digits_end = length;

    int exponent = 0;
    if (length < k_number_text_limit && (text[length] | 0x20U) == 'e') {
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
    if (integer_digits + fraction_digits > static_cast<std::size_t>(k_short_number_digits)) {
        bits = many_digits_to_binary(text, digits_end, integer_digits, exponent);
    } else if (mantissa != 0) {
        bits = decimal_to_binary(mantissa, exponent);
    }
    if (negative) {
        bits |= k_sign_bit;
    }
    std::memcpy(slot, &bits, sizeof bits);
    return field_conversion{text + length, true};
}

} // namespace quor::general_reading

#endif
