// SPDX-License-Identifier: MIT
// The batch kernels: routines on many fields or many bytes at once, for the
// indexed reading of runs of whole lines (read_ascii_image.cpp), each with
// a form per instruction set like the window kernels of kernels.h.
//
//   byte_masks classify_stretch(p)     the delimiters, line feeds and zero
//                                      bytes of the 64 bytes from p on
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
// The portable set is always compiled and is the one the kernel test holds
// every other set to. Only the AVX2 and AVX-512 sets pay in a read (on the
// baseline the reader converts in turn: an index gains nothing there
// without several fields valued at once); one is chosen at run time
// (batch_kernel_sets.h).
#ifndef QUOR_ASCII_IMAGE_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_BATCH_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_masks.h"
#include "kernel/processor_features.h"
#include "kernel/word_digits.h"

namespace quor {

// A field's first bytes that a batch kernel values: one word.
inline constexpr int k_short_number_lane = 8;

struct portable_batch_kernels {
    static constexpr const char *name = "portable_batch_kernels";

    static bool runs_on(const batch_kernel_features & /*features*/) { return true; }

    // The top bit of each lane of `word` that is zero, exactly: no carry
    // crosses a lane.
    static constexpr std::uint64_t zero_lanes(std::uint64_t word) {
        constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7FU;
        return ~(((word & low_seven) + low_seven) | word) & ~low_seven;
    }

    static constexpr std::uint64_t lanes_equal(std::uint64_t word, unsigned char byte) {
        return zero_lanes(word ^ (0x0101010101010101U * byte));
    }

    // Eight lanes' top bits gathered into one byte, lane 0 in bit 0.
    static constexpr std::uint64_t gathered_lane_bits(std::uint64_t top_bits) {
        return ((top_bits >> 7) * 0x0102040810204080U) >> 56;
    }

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
