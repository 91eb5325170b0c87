// SPDX-License-Identifier: MIT
// The portable kernel set: every kernel in plain C++ on 64-bit words, eight
// byte lanes at a time (word_digits.h), right on any processor and either
// byte order. It is always compiled: it is the form a processor without a
// set of its own runs, and the one the kernel test holds every other set to.
// kernels.h states what each kernel takes and gives.
#ifndef QUOR_ASCII_IMAGE_PORTABLE_KERNELS_H
#define QUOR_ASCII_IMAGE_PORTABLE_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "base/bit_scan.h"
#include "base/byte_lanes.h"
#include "base/inline_hints.h"
#include "kernel/lane_masks.h"
#include "kernel/word_digits.h"

namespace quor {

// The caller's floating-point state, where a kernel set has a scope of its
// own (enter_nearest_rounding).
struct float_environment {
    std::uint32_t saved;
};

// The leading digits of a text: how many, and their value when at most 19.
struct integer_digits {
    int count;           // any number above 19 when there are more than 19
    std::uint64_t value; // below 10^19 when count <= 19; otherwise meaningless
};

struct portable_kernels {
    static constexpr const char *name = "portable_kernels";

    static std::uint32_t non_digit_mask(const unsigned char *p) {
        std::uint32_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char *const word = p + static_cast<std::ptrdiff_t>(8) * i;
            mask |=
                static_cast<std::uint32_t>(gathered_lane_bits(non_digit_lanes(load_word(word) ^ 0x3030303030303030U)))
                << (8 * i);
        }
        return mask;
    }

    static int first_significant_byte(const unsigned char *text, int end) {
        int first = 0;
        while (first < end && (text[first] == '0' || text[first] == '.')) {
            ++first;
        }
        return first;
    }

    // Word i of the digits with the point taken out, as digit lanes: the
    // lanes before the point stay, the later ones come from one byte
    // further on.
    static std::uint64_t digits_without_point(const unsigned char *p, int word, int point) {
        const std::uint64_t kept = load_word(lanes_below(point) + static_cast<std::ptrdiff_t>(8) * word);
        const unsigned char *const lanes = p + static_cast<std::ptrdiff_t>(8) * word;
        return ((load_word(lanes) & kept) | (load_word(lanes + 1) & ~kept)) ^ 0x3030303030303030U;
    }

    QUOR_ALWAYS_INLINE static std::uint64_t placed_digits_value(const unsigned char *text, int digits, int point) {
        // The lanes before `digits` alone.
        const std::uint64_t low = digits_without_point(text, 0, point) & load_word(lanes_below(digits));
        const std::uint64_t middle = digits_without_point(text, 1, point) & load_word(lanes_below(digits) + 8);
        const std::uint64_t high = digits_without_point(text, 2, point) & load_word(lanes_below(digits) + 16);
        // Lanes 16 to 18 moved to the top of a word read as its last three
        // digits.
        return (eight_lane_value(low) * 100000000 + eight_lane_value(middle)) * 1000 + eight_lane_value(high << 40);
    }

    static double eight_lane_double(std::uint64_t lanes) {
        return static_cast<double>(static_cast<std::int64_t>(eight_lane_value(lanes)));
    }

    // How many of eight digit lanes come before the first that holds no
    // digit, 0 to 8. The lanes' top bits, moved down to bits 0, 8, ..., 56,
    // get a guard at bit 57 for a word of digits only: no zero reaches the
    // bit scan.
    static int leading_digit_lanes(std::uint64_t lanes) {
        return (lowest_set_bit((non_digit_lanes(lanes) >> 7) | (std::uint64_t{1} << 57)) + 7) >> 3;
    }

    // The word of the 9th to 16th digits and the word of the 17th to 19th
    // give their leading digits' values, each word's count being 0 when the
    // number ended before it, and the three values are joined by powers of
    // ten. The count stops at 24.
    QUOR_ALWAYS_INLINE static integer_digits leading_integer_digits(const unsigned char *text,
                                                                    std::uint64_t first_lanes) {
        const std::uint64_t second_lanes = load_word(text + 8) ^ 0x3030303030303030U;
        const std::uint64_t third_lanes = load_word(text + 16) ^ 0x3030303030303030U;
        // Digits that each word holds before its first non-digit (8: all).
        const int second_digits = leading_digit_lanes(second_lanes);
        // The third word counts only after eight digits in the second (a
        // mask rather than a branch on the count).
        const int third_digits = leading_digit_lanes(third_lanes) & -(second_digits >> 3);
        const std::uint64_t first_sixteen = eight_lane_value(first_lanes) * power_of_ten_up_to_19(second_digits) +
                                            leading_lanes_value(second_lanes, second_digits);
        const std::uint64_t value = first_sixteen * power_of_ten_up_to_19(third_digits & 7) +
                                    leading_lanes_value(third_lanes, third_digits & 7);
        return integer_digits{8 + second_digits + third_digits, value};
    }

    // No scope: without a kernel set's own double arithmetic, the
    // conversion uses integer arithmetic alone.
    static constexpr bool has_nearest_rounding_scope = false;
    static float_environment enter_nearest_rounding() { return float_environment{0}; }
    static void leave_nearest_rounding(float_environment /*caller*/) {}
};

} // namespace quor

#endif
