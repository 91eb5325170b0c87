// SPDX-License-Identifier: MIT
// The SSE2 kernel set: 16 byte lanes to a register, on every x86-64
// processor (and 32-bit x86 built for SSE2). Included by kernels.h only
// where instruction_set.h allows SSE2; kernels.h states what each kernel
// takes and gives. A kernel with no SSE2 form here is the portable one.
#ifndef QUOR_ASCII_IMAGE_SSE2_KERNELS_H
#define QUOR_ASCII_IMAGE_SSE2_KERNELS_H

#include <cstdint>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "kernel/instruction_set.h"
#include "kernel/lane_masks.h"
#include "kernel/portable_kernels.h"

#if !QUOR_USE_SSE2
#error "sse2_kernels.h needs SSE2 (kernel/instruction_set.h)"
#endif

#include <emmintrin.h>

namespace quor {

// The inverse of an odd number modulo 2^64, by Newton's steps, each of
// which doubles the low bits that are right, from the three of
// odd * odd = 1 (mod 8).
constexpr std::uint64_t inverse_modulo_2_64(std::uint64_t odd) {
    std::uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

// For k = 0 to 15, the inverse of 5^k modulo 2^64: a multiple of 10^k is
// divided by 10^k exactly by a shift by k and one product.
struct inverse_powers_of_five {
    std::uint64_t inverse[16];
};

constexpr inverse_powers_of_five make_inverse_powers_of_five() {
    inverse_powers_of_five table{};
    std::uint64_t power = 1;
    for (std::uint64_t &entry : table.inverse) {
        entry = inverse_modulo_2_64(power);
        power *= 5;
    }
    return table;
}

inline constexpr inverse_powers_of_five k_inverse_powers_of_five = make_inverse_powers_of_five();

constexpr bool inverses_hold() {
    std::uint64_t power = 1;
    for (const std::uint64_t inverse : k_inverse_powers_of_five.inverse) {
        if (inverse * power != 1) {
            return false;
        }
        power *= 5;
    }
    return true;
}
static_assert(inverses_hold());

struct sse2_kernels : portable_kernels {
    static constexpr const char *name = "sse2_kernels";

    // Bit i is set when byte i of the 16 is not an ASCII digit.
    static std::uint32_t non_digit_bits_of(__m128i bytes) {
        // Moved by 0x80 - '0', the digits become the 10 smallest signed
        // bytes.
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
        const __m128i last_digit = _mm_set1_epi8(static_cast<char>(0x80 - 256 + 9));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(bytes, shift), last_digit)));
    }

    static std::uint32_t non_digit_bits_16(const unsigned char *p) {
        return non_digit_bits_of(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }

    static std::uint32_t non_digit_mask(const unsigned char *p) {
        return non_digit_bits_16(p) | (non_digit_bits_16(p + 16) << 16);
    }

    // Bit i is set when byte i of the 16 from p on is a '0' or a point.
    static std::uint32_t zero_or_point_bits_16(const unsigned char *p) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))));
    }

    static int first_significant_byte(const unsigned char *text, int end) {
        const std::uint32_t skipped = zero_or_point_bits_16(text) | (zero_or_point_bits_16(text + 16) << 16);
        return lowest_set_bit(std::uint64_t{~skipped} | (std::uint64_t{1} << end));
    }

    // The value of 19 digit lanes (0-9 each), lanes 0 to 15 in `low` and 16
    // to 18 in the first three bytes of `high` (the rest of which are 0):
    // the 24 lanes in two registers, valued pairs, then quadruples, then
    // eights at a time by multiply-adds of 16-bit lanes; lanes 16 to 18, the
    // last three that count, get weights of their own, 100, 10 and 1.
    QUOR_ALWAYS_INLINE static std::uint64_t nineteen_lane_value(__m128i low, __m128i high) {
        // Pairs: the first digit of each 16-bit lane is its low byte.
        const __m128i low_byte = _mm_set1_epi16(0x00FF);
        const __m128i low_pairs =
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(low, low_byte), _mm_set1_epi16(10)), _mm_srli_epi16(low, 8));
        const __m128i high_pairs =
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(high, low_byte), _mm_setr_epi16(10, 1, 0, 0, 0, 0, 0, 0)),
                          _mm_srli_epi16(high, 8));
        // Quadruples in 32-bit lanes; lane 16 to 18's three digits in the
        // first.
        const __m128i low_quads = _mm_madd_epi16(low_pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
        const __m128i high_quads = _mm_madd_epi16(high_pairs, _mm_setr_epi16(10, 1, 0, 0, 0, 0, 0, 0));
        // At most 9999, the quadruples fit 16-bit lanes again.
        const __m128i eights =
            _mm_madd_epi16(_mm_packs_epi32(low_quads, high_quads), _mm_setr_epi16(10000, 1, 10000, 1, 1, 0, 0, 0));
        const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
        const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
        const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 8)));
        // Two products side by side, not one after the other.
        return std::uint64_t{first} * 100000000000 + std::uint64_t{second} * 1000 + last;
    }

    // The digit lanes of bytes 0-15 of a text (wanted_low_lanes) or 16-23
    // (wanted_high_lanes, the rest 0), with the lanes from `digits` on
    // cleared.
    QUOR_ALWAYS_INLINE static __m128i wanted_low_lanes(__m128i text_bytes, int digits) {
        return _mm_and_si128(_mm_sub_epi8(text_bytes, _mm_set1_epi8('0')),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes_below(digits))));
    }

    QUOR_ALWAYS_INLINE static __m128i wanted_high_lanes(__m128i text_bytes, int digits) {
        return _mm_and_si128(_mm_sub_epi8(text_bytes, _mm_set1_epi8('0')),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i *>(lanes_below(digits) + 16)));
    }

    QUOR_ALWAYS_INLINE static std::uint64_t placed_digits_value(const unsigned char *text, int digits, int point) {
        const unsigned char *const kept = lanes_below(point);
        const __m128i kept_low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept));
        const __m128i kept_high = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kept + 16));
        const __m128i low_text =
            _mm_or_si128(_mm_and_si128(kept_low, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text))),
                         _mm_andnot_si128(kept_low, _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 1))));
        const __m128i high_text =
            _mm_or_si128(_mm_and_si128(kept_high, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(text + 16))),
                         _mm_andnot_si128(kept_high, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(text + 17))));
        return nineteen_lane_value(wanted_low_lanes(low_text, digits), wanted_high_lanes(high_text, digits));
    }

    // Widened to 16-bit lanes and joined by multiply-adds, pairs,
    // quadruples, then the whole, and converted from the 32-bit lane with
    // no trip through a general register.
    QUOR_ALWAYS_INLINE static double eight_lane_double(std::uint64_t lanes) {
#if QUOR_X86_64
        const __m128i packed = _mm_cvtsi64_si128(static_cast<long long>(lanes));
#else
        const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&lanes));
#endif
        const __m128i wide = _mm_unpacklo_epi8(packed, _mm_setzero_si128());
        const __m128i pairs = _mm_madd_epi16(wide, _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1));
        const __m128i quads =
            _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
        const __m128i whole =
            _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
        return _mm_cvtsd_f64(_mm_cvtepi32_pd(whole));
    }

    // The mask of 32 bytes gives the count, and the 19 lanes from the
    // text's start are valued at once as placed_digits_value does, the
    // lanes from the count on cleared: that is the digits times
    // 10^(19 - count), which a shift and a product by an inverse modulo 2^64
    // take out exactly. The count stops at 32.
    QUOR_ALWAYS_INLINE static integer_digits leading_integer_digits(const unsigned char *text,
                                                                    std::uint64_t /*first_lanes*/) {
        const __m128i low_text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
        const __m128i high_text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
        const std::uint64_t non_digits = non_digit_bits_of(low_text) |
                                         (std::uint64_t{non_digit_bits_of(high_text)} << 16) | (std::uint64_t{1} << 32);
        const int count = lowest_set_bit(non_digits);
        const std::uint64_t scaled =
            nineteen_lane_value(wanted_low_lanes(low_text, count), wanted_high_lanes(high_text, count));
        const int missing = (19 - count) & 15; // at most 11 when count is 8 to 19
        return integer_digits{count, (scaled >> missing) * k_inverse_powers_of_five.inverse[missing]};
    }

#if QUOR_X86_64
    // Where SSE2 does all double arithmetic, its control register is the
    // whole floating-point state: all six exceptions masked (bits 7 to 12),
    // flags clear, round to nearest (bits 13 and 14 clear), no
    // denormals-are-zero (bit 6) nor flush-to-zero (bit 15), the processor's
    // own state at reset.
    static constexpr std::uint32_t k_nearest_rounding_mxcsr = 0x1F80;
    static constexpr bool has_nearest_rounding_scope = true;

    static float_environment enter_nearest_rounding() {
        const float_environment caller{_mm_getcsr()};
        _mm_setcsr(k_nearest_rounding_mxcsr);
        return caller;
    }

    static void leave_nearest_rounding(float_environment caller) { _mm_setcsr(caller.saved); }
#endif
};

} // namespace quor

#endif
