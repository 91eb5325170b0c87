// SPDX-License-Identifier: MIT
// The batch kernels: routines on many fields or many bytes at once, for the
// indexed reading of runs of whole lines (read_ascii_image.cpp), each with
// a form per instruction set like the window kernels of kernels.h.
//
//   byte_masks classify_stretch(p)     the delimiters, line feeds and zero
//                                      bytes of the 64 bytes from p on
//   std::size_t list_bits(bits, base, list)
//                                      base + i for each set bit i of
//                                      `bits`, the lowest first, written to
//                                      list[0], list[1], ...; returns how
//                                      many. Writes within the
//                                      k_bit_list_reach entries from `list`,
//                                      whatever the count (past it, anything).
//   bool transpose_starts(starts, line_feeds, fields, lines, offsets)
//                                      the starts of `lines` (1 to
//                                      k_batch_lines) lines of `fields` (1 to
//                                      k_batch_fields) starts each, listed
//                                      one line after the other, stored by
//                                      field: offsets[j][i] = starts[i *
//                                      fields + j]; returns whether each
//                                      line i has them, that is, its line
//                                      feed line_feeds[i] is at or after
//                                      its last start and before the next
//                                      line's first, starts[(i + 1) *
//                                      fields]. Reads
//                                      start_list_reach(lines * fields)
//                                      entries of `starts` and k_batch_lines
//                                      of `line_feeds` (those past the
//                                      lines' own count anything); writes
//                                      all k_batch_lines entries of
//                                      offsets[0] to offsets[fields - 1].
//   text_masks classify_text_stretch(p)
//                                      their digits, signs, commas,
//                                      carriage returns and tabs (for the
//                                      inspection, which counts by masks)
//   int count_bits(x)                  the set bits of a word
//   std::uint64_t line_pattern(fields) what lines_of_fields needs to know of
//                                      `fields`, found once for many words
//   bool lines_of_fields(starts, line_feeds, fields, pattern, open)
//                                      whether each line that ends at a
//                                      bit of line_feeds (not 0, and no bit
//                                      of starts) holds `fields` bits of
//                                      starts, the line the word begins in
//                                      holding *open of them before it;
//                                      *open becomes the starts after the
//                                      last line feed (always, whatever the
//                                      answer)
//   std::uint32_t store_short_numbers(run, offsets, present, slots)
//                                      for each lane k of `present` (bits
//                                      0-7), the field at run + offsets[k]
//                                      (eight 16-bit offsets: a run is
//                                      shorter than 64 KiB):
//                                      when its first 8 bytes hold a short
//                                      plain number (below), its double is
//                                      stored in slots[k]; returns the lanes
//                                      of `present` left unstored. Reads 8
//                                      bytes from each start.
//
// A short plain number: an optional sign, then 1 to 7 digits with at most
// one point among or around them, 7 bytes at most with the sign, and a
// byte after it, inside the 8, that is no exponent marker. It is an integer
// D below 10^7 over 10^F (F, 0 to 6, the digits after the point): D and
// 10^F are doubles exactly, and one division rounded to nearest is the
// correctly rounded value. Whatever the byte after the number is (a
// delimiter, a line feed, a carriage return, a letter), the number ends
// there, as the field conversion reads it. Every other field is left to
// the field conversion.
//
//   std::uint32_t store_long_numbers(run, offsets, present, powers, slots)
//                                      the same for a long plain number
//                                      (below) whose product decides its
//                                      rounding; `powers` points at the
//                                      high word of 5^0 in the table of
//                                      truncated powers of five, each entry
//                                      two words. Reads 40 bytes from each
//                                      start (k_long_number_reach).
//
//   std::uint32_t store_long_number_run(run, offsets, present, powers,
//                                       slots)
//                                      store_long_numbers for
//                                      k_long_number_run_lanes lanes
//                                      (bits 0 to 31 of `present`), side
//                                      by side where the set can.
//
// A long plain number: an optional sign, digits with at most one point
// among or around them, ending inside the field's first 32 bytes, with 1 to
// 19 significant digits (leading zeros, and a point among them, do not
// count); then an exponent marker with an optional sign and 1 to 3 digits,
// or any other byte, which ends the number there. Its significant digits,
// placed in 19 digit positions (a value w below 10^19), times 10^q, are
// rounded by one 64 x 64-bit product with the truncated power of five, the
// quick step of the Eisel-Lemire method: where q keeps every such w * 10^q
// a normal, finite double, the power is inexact (q < 0 or q > 55), and the
// product's high word decides the rounding, that is the correctly rounded
// double (quick_product_bits, base/quick_product.h, which the field
// conversion takes too). Every other field is left to the field conversion.
//
// The portable set is always compiled and is the one the kernel test holds
// every other set to. Only the AVX2 and AVX-512 sets pay in a read (on the
// baseline the reader converts in turn: an index gains nothing there
// without several fields valued at once); one is chosen at run time
// (batch_kernel_sets.h).
#ifndef QUOR_ASCII_IMAGE_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_BATCH_KERNELS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/binary64.h"
#include "base/byte_class.h"
#include "base/byte_lanes.h"
#include "base/byte_masks.h"
#include "base/inline_hints.h"
#include "base/quick_product.h"
#include "base/wide_multiply.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"
#include "kernel/word_digits.h"

namespace quor {

// A field's first bytes that a batch kernel values: one word.
inline constexpr int k_short_number_lane = 8;

// The bytes in which a long plain number ends, the most significant digits
// it may have, and the bytes read from the field's start: the window, then
// a word from the number's end on (the exponent).
inline constexpr int k_long_number_window = 32;
inline constexpr int k_long_number_digits = 19;
inline constexpr int k_long_number_exponent_digits = 3;
inline constexpr std::size_t k_long_number_reach = k_long_number_window + 8;
inline constexpr int k_long_number_run_eights = 4;
inline constexpr int k_long_number_run_lanes = 8 * k_long_number_run_eights;

// The entries of a list that list_bits may write: a word's bits.
inline constexpr std::size_t k_bit_list_reach = 64;

// The batches of lines whose starts transpose_starts stores by field: 32
// lines of at most 8 fields; the entries of the starts' list it reads for
// `starts` starts, whole pairs of registers of 32 up to the last line's next
// start.
inline constexpr std::size_t k_batch_lines = 32;
inline constexpr std::size_t k_batch_fields = 8;
constexpr std::size_t start_list_reach(std::size_t starts) { return (starts / 64 + 1) * 64; }

struct portable_batch_kernels {
    static constexpr const char *name = "portable_batch_kernels";
    // Whether a read asks store_long_numbers: only where it values several
    // numbers at once; this set's one at a time is the field conversion's
    // road, slower than the field conversion itself.
    static constexpr bool k_long_numbers = false;
    // Whether a read finds its batches of lines by list_bits and
    // transpose_starts: only where the transposition is one permute per
    // field; this set's, a store per start, takes longer than the walk
    // along each line's bits (with the AVX2 set: 5 % on the mixed set).
    static constexpr bool k_listed_batches = false;

    static bool runs_on(const batch_kernel_features & /*features*/) { return true; }

    static byte_masks classify_stretch(const unsigned char *p) {
        byte_masks masks{0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t word = load_word(p + static_cast<std::ptrdiff_t>(8) * i);
            // ':' and ';' differ in the lowest bit alone.
            const std::uint64_t delimiters =
                lanes_equal(word, ' ') | lanes_equal(word, ',') | lanes_equal(word | 0x0101010101010101U, ';');
            masks.delimiters |= gathered_lane_bits(delimiters) << (8 * i);
            masks.line_feeds |= gathered_lane_bits(lanes_equal(word, '\n')) << (8 * i);
            masks.zeros |= gathered_lane_bits(zero_lanes(word)) << (8 * i);
        }
        return masks;
    }

    // Eight entries written whatever the count, eight more for a word of
    // more, so that a word of 64 bits costs no branch per bit and a
    // mispredicted one only past 16 bits. (Four, then a loop, took 3 %
    // longer on the mixed set, with the AVX-512 set without VBMI2.)
    static std::size_t list_bits(std::uint64_t bits, std::uint16_t base, std::uint16_t *list) {
        const auto count = static_cast<std::size_t>(std::popcount(bits));
        constexpr std::size_t k_unconditional = 8;
        for (std::size_t k = 0; k < k_unconditional; ++k) {
            list[k] = static_cast<std::uint16_t>(base + std::countr_zero(bits));
            bits &= bits - 1;
        }
        if (count > k_unconditional) {
            for (std::size_t k = k_unconditional; k < 2 * k_unconditional; ++k) {
                list[k] = static_cast<std::uint16_t>(base + std::countr_zero(bits));
                bits &= bits - 1;
            }
        }
        for (std::size_t k = 2 * k_unconditional; bits != 0; ++k) {
            list[k] = static_cast<std::uint16_t>(base + std::countr_zero(bits));
            bits &= bits - 1;
        }
        return count;
    }

    static bool transpose_starts(const std::uint16_t *starts, const std::uint16_t *line_feeds, std::size_t fields,
                                 std::size_t lines, std::uint16_t (*offsets)[k_batch_lines]) {
        bool even = true;
        for (std::size_t line = 0; line < lines; ++line) {
            const std::uint16_t *const line_starts = starts + line * fields;
            for (std::size_t j = 0; j < fields; ++j) {
                offsets[j][line] = line_starts[j];
            }
            const std::uint16_t line_feed = line_feeds[line];
            even = even & (line_starts[fields - 1] <= line_feed) & (line_feed < line_starts[fields]);
        }
        return even;
    }

    static text_masks classify_text_stretch(const unsigned char *p) {
        text_masks masks{};
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t word = load_word(p + static_cast<std::ptrdiff_t>(8) * i);
            // A digit: 0x3 in the high nibble, and a low one that adding 6
            // keeps below 16 (no carry leaves a lane).
            const std::uint64_t low_nibble_above_9 =
                (((word & 0x0F0F0F0F0F0F0F0FU) + 0x0606060606060606U) << 3) & 0x8080808080808080U;
            const std::uint64_t digits = lanes_equal(word & 0xF0F0F0F0F0F0F0F0U, 0x30) & ~low_nibble_above_9;
            const int at = 8 * i;
            masks.digits |= gathered_lane_bits(digits) << at;
            masks.signs |= gathered_lane_bits(lanes_equal(word, '+') | lanes_equal(word, '-')) << at;
            masks.commas |= gathered_lane_bits(lanes_equal(word, ',')) << at;
            masks.carriage_returns |= gathered_lane_bits(lanes_equal(word, '\r')) << at;
            masks.tabs |= gathered_lane_bits(lanes_equal(word, '\t')) << at;
            masks.spaces |= gathered_lane_bits(lanes_equal(word, ' ')) << at;
            masks.points |= gathered_lane_bits(lanes_equal(word, '.')) << at;
            masks.exponents |= gathered_lane_bits(lanes_equal(word | 0x2020202020202020U, 'e')) << at;
        }
        return masks;
    }

    // std::popcount, but where the processor has no such instruction (the
    // x86-64 baseline), where the compiler may call a library routine for
    // it: a sum of bits by halves.
    static int count_bits(std::uint64_t x) {
#if QUOR_SOFTWARE_POPCOUNT
        x -= (x >> 1) & 0x5555555555555555U;
        x = (x & 0x3333333333333333U) + ((x >> 2) & 0x3333333333333333U);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FU;
        return static_cast<int>((x * 0x0101010101010101U) >> 56);
#else
        return std::popcount(x);
#endif
    }

    // lines_of_fields by the bit count of `set`.
    template <class set>
    QUOR_ALWAYS_INLINE static bool count_lines_of_fields(std::uint64_t starts, std::uint64_t line_feeds,
                                                         std::uint64_t fields, std::uint64_t *open) {
        std::uint64_t line_starts = *open;
        bool all = true;
        for (; line_feeds != 0; line_feeds &= line_feeds - 1) {
            const std::uint64_t before = (line_feeds & (~line_feeds + 1)) - 1;
            all &= line_starts + static_cast<std::uint64_t>(set::count_bits(starts & before)) == fields;
            starts &= ~before;
            line_starts = 0;
        }
        *open = static_cast<std::uint64_t>(set::count_bits(starts));
        return all;
    }

    static std::uint64_t line_pattern(std::uint64_t /*fields*/) { return 0; }

    static bool lines_of_fields(std::uint64_t starts, std::uint64_t line_feeds, std::uint64_t fields,
                                std::uint64_t /*pattern*/, std::uint64_t *open) {
        return count_lines_of_fields<portable_batch_kernels>(starts, line_feeds, fields, open);
    }

    // One lane: whether it holds a short plain number, and its double. The
    // division rounds as the rounding mode says: to nearest in a read's
    // scope and by default.
    static bool short_number(const unsigned char *field, double *value) {
        const std::uint64_t lane = load_word(field);
        const unsigned first = lane & 0xFFU;
        const int sign = (first == '-' || first == '+') ? 1 : 0;
        int at = sign;
        std::uint32_t digits = 0;
        int count = 0;
        int fraction = 0;
        bool point = false;
        for (; at < k_short_number_lane; ++at) {
            const unsigned byte = (lane >> (8 * at)) & 0xFFU;
            if (byte - '0' < 10) {
                digits = digits * 10 + (byte - '0');
                ++count;
                fraction += point ? 1 : 0;
            } else if (byte == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (count == 0 || at >= k_short_number_lane || ((((lane >> (8 * at)) & 0xFFU) | 0x20U) == 'e')) {
            return false;
        }
        constexpr double k_powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        const double magnitude = static_cast<double>(digits) / k_powers[fraction];
        *value = first == '-' ? -magnitude : magnitude;
        return true;
    }

    // The digits of a long plain number: w, placed, times 10^q.
    struct long_digits {
        bool valid;
        bool negative;
        std::uint64_t w;
        int q;
    };

    // The exponent after a long number's marker, within the word the
    // marker starts: an optional sign and 1 to 3 digits. Whether it is one.
    static bool read_exponent(const unsigned char *p, int *exponent) {
        const int exponent_sign = (*p == '-' || *p == '+') ? 1 : 0;
        int digits = 0;
        int magnitude = 0;
        while (1 + exponent_sign + digits < 8 && is_digit(p[exponent_sign + digits])) {
            magnitude = magnitude * 10 + (p[exponent_sign + digits] - '0');
            ++digits;
        }
        *exponent = *p == '-' ? -magnitude : magnitude;
        return digits != 0 && digits <= k_long_number_exponent_digits;
    }

    static long_digits long_number_digits(const unsigned char *field) {
        const int sign = (field[0] == '-' || field[0] == '+') ? 1 : 0;
        long_digits number{false, field[0] == '-', 0, 0};
        int integer_end = sign;
        while (integer_end < k_long_number_window && is_digit(field[integer_end])) {
            ++integer_end;
        }
        const bool pointed = integer_end < k_long_number_window && field[integer_end] == '.';
        int end = integer_end;
        if (pointed) {
            for (end = integer_end + 1; end < k_long_number_window && is_digit(field[end]);) {
                ++end;
            }
        }
        int first = sign;
        while (first < end && (field[first] == '0' || field[first] == '.')) {
            ++first;
        }
        if (end >= k_long_number_window || first == end) {
            return number;
        }
        int count = 0;
        for (int at = first; at < end; ++at) {
            if (field[at] != '.') {
                number.w = number.w * 10 + (field[at] - '0');
                ++count;
            }
        }
        if (count > k_long_number_digits) {
            return number;
        }
        for (int place = count; place < k_long_number_digits; ++place) {
            number.w *= 10;
        }
        // Digit places before the point from the first significant digit:
        // negative for zeros between the point and that digit.
        const int before_point = integer_end - first + (integer_end < first ? 1 : 0);
        number.q = before_point - k_long_number_digits;
        if ((field[end] | 0x20U) == 'e') {
            int exponent = 0;
            if (!read_exponent(field + end + 1, &exponent)) {
                return number;
            }
            number.q += exponent;
        }
        number.valid = true;
        return number;
    }

    static std::uint32_t store_long_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                            std::uint32_t present, const std::uint64_t *powers, double *slots) {
        std::uint32_t left = 0;
        for (int k = 0; k < 8; ++k) {
            if ((present >> k & 1U) == 0) {
                continue;
            }
            const long_digits number = long_number_digits(run + offsets[k]);
            // The quick step of the Eisel-Lemire method, as the field
            // conversion takes it (base/quick_product.h).
            std::uint64_t bits = number.valid && in_quick_normal_range(number.q)
                                     ? quick_product_bits(number.w, number.q, powers[std::ptrdiff_t{2} * number.q])
                                     : 0;
            if (bits == 0) {
                left |= 1U << k;
                continue;
            }
            bits |= number.negative ? std::uint64_t{1} << 63 : 0;
            std::memcpy(slots + k, &bits, sizeof bits);
        }
        return left;
    }

    static std::uint32_t store_long_number_run(const unsigned char *run, const std::uint16_t *offsets,
                                               std::uint32_t present, const std::uint64_t *powers, double *slots) {
        std::uint32_t left = 0;
        for (std::ptrdiff_t eight = 0; eight < k_long_number_run_eights; ++eight) {
            const std::uint32_t lanes = (present >> (8 * eight)) & 0xFFU;
            left |= store_long_numbers(run, offsets + 8 * eight, lanes, powers, slots + 8 * eight) << (8 * eight);
        }
        return left;
    }

    static std::uint32_t store_short_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                             std::uint32_t present, double *slots) {
        std::uint32_t left = 0;
        for (int k = 0; k < 8; ++k) {
            double value = 0;
            if ((present >> k & 1U) == 0) {
                continue;
            }
            if (short_number(run + offsets[k], &value)) {
                std::memcpy(slots + k, &value, sizeof value);
            } else {
                left |= 1U << k;
            }
        }
        return left;
    }
};

// A list of batch kernel sets (batch_kernel_sets.h names those compiled).
template <class... sets> struct batch_kernel_set_list {};

} // namespace quor

#endif
