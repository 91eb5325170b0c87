// SPDX-License-Identifier: MIT
// The AVX-512 form of store_long_numbers (batch_kernels.h): eight long plain
// numbers valued at once, no number waiting for another.
//
// The 32-byte windows of two fields share a register. Their masks of
// digits, points and zeros go to one 64-bit lane per field, where the
// number's shape is found with lane arithmetic: its sign, the integer
// digits' end, the fraction's end, the first significant digit, how many
// there are. A byte permute per register then moves each field's
// significant digits, the point taken out, to 19 fixed places; multiply-adds
// value them; the exponent comes from a gathered word at each number's
// end; and the quick Eisel-Lemire product is four 32 x 32-bit products per
// lane, its power of five picked from two registers where every lane's is
// among the common ones (near_powers), else gathered from the table.
// store_long_number_eights values several eights in one call, step by
// step, so that their independent chains overlap.
//
// Compiled for AVX-512 with VBMI by its attribute (instruction_set.h), run
// only where the processor has them (processor_features.h).
#ifndef QUOR_ASCII_IMAGE_AVX512_LONG_NUMBERS_H
#define QUOR_ASCII_IMAGE_AVX512_LONG_NUMBERS_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernel/avx512_lane_bits.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"

#if !QUOR_USE_AVX512
#error "avx512_long_numbers.h needs QUOR_USE_AVX512 (kernel/instruction_set.h)"
#endif

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace quor {

namespace avx512_long {

// Four byte masks of two fields each (32 bits a field) as one lane a field.
QUOR_AVX512_VBMI_TARGET inline __m512i field_lanes(const __mmask64 masks[4]) {
    const __m128i low =
        _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(masks[0])), static_cast<long long>(masks[1]), 1);
    const __m128i high =
        _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(masks[2])), static_cast<long long>(masks[3]), 1);
    return _mm512_cvtepu32_epi64(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
}

// The high 64 bits of each lane's 64 x 64-bit product, from four 32 x 32.
QUOR_AVX512_VBMI_TARGET inline __m512i multiply_high(__m512i a, __m512i b) {
    const __m512i a_high = _mm512_srli_epi64(a, 32);
    const __m512i b_high = _mm512_srli_epi64(b, 32);
    const __m512i low_low = _mm512_mul_epu32(a, b);
    const __m512i low_high = _mm512_mul_epu32(a, b_high);
    const __m512i high_low = _mm512_mul_epu32(a_high, b);
    const __m512i high_high = _mm512_mul_epu32(a_high, b_high);
    const __m512i low_words = _mm512_set1_epi64(0xFFFFFFFFLL);
    const __m512i middle =
        _mm512_add_epi64(_mm512_srli_epi64(low_low, 32), _mm512_add_epi64(_mm512_and_si512(low_high, low_words),
                                                                          _mm512_and_si512(high_low, low_words)));
    return _mm512_add_epi64(_mm512_add_epi64(high_high, _mm512_srli_epi64(low_high, 32)),
                            _mm512_add_epi64(_mm512_srli_epi64(high_low, 32), _mm512_srli_epi64(middle, 32)));
}

// The powers of five that most long numbers take, 10^q for q from
// k_near_lowest on: a number of 16 or 17 digits with up to five before the
// point, or one before it and an exponent down to -10. Their high words
// (two words apart in the table) go to two registers, from which one
// permute picks each lane's: quicker than a gather.
inline constexpr int k_near_lowest = -29;

// The first power above 0 that the table holds truncated.
inline constexpr int k_inexact_powers_above = k_max_exact_power_of_five + 1;
inline constexpr int k_near_count = 16;

QUOR_AVX512_VBMI_TARGET inline __m512i near_powers(const std::uint64_t *powers, __m512i index) {
    const __m512i highs = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const std::uint64_t *lowest = powers + 2 * static_cast<std::ptrdiff_t>(k_near_lowest);
    const __m512i first = _mm512_permutex2var_epi64(_mm512_loadu_si512(lowest), highs, _mm512_loadu_si512(lowest + 8));
    const __m512i second =
        _mm512_permutex2var_epi64(_mm512_loadu_si512(lowest + 16), highs, _mm512_loadu_si512(lowest + 24));
    return _mm512_permutex2var_epi64(first, index, second);
}

// Up to three exponent digits of each lane's word from the number's end
// (marker, optional sign, digits): the signed exponent, and the lanes of
// `marked` where it is not well formed. Masks are combined by masked
// compares where they can be: a compare takes its mask for nothing, while
// mask logic apart costs moves between mask and general registers.
struct lane_exponents {
    __m512i value;
    __mmask8 malformed;
};

QUOR_AVX512_VBMI_TARGET inline lane_exponents read_lane_exponents(__m512i tail, __mmask8 marked) {
    const __m512i sign = _mm512_and_si512(_mm512_srli_epi64(tail, 8), _mm512_set1_epi64(0xFF));
    const __mmask8 negative = _mm512_cmpeq_epi64_mask(sign, _mm512_set1_epi64('-'));
    const __mmask8 signed_lanes = negative | _mm512_cmpeq_epi64_mask(sign, _mm512_set1_epi64('+'));
    const __m512i skip =
        _mm512_mask_add_epi64(_mm512_set1_epi64(8), signed_lanes, _mm512_set1_epi64(8), _mm512_set1_epi64(8));
    const __m512i digit_values = _mm512_sub_epi8(_mm512_srlv_epi64(tail, skip), _mm512_set1_epi8('0'));
    // The top bit of each byte that is no digit (a digit value below 10
    // stays below 0x80), kept in the vector: no trip through a mask.
    const __m512i non_digits = _mm512_and_si512(_mm512_adds_epu8(digit_values, _mm512_set1_epi8(0x76)),
                                                _mm512_set1_epi8(static_cast<char>(0x80)));
    const __m512i count = _mm512_srli_epi64(lowest_bit_index(non_digits), 3);
    // The last digit in byte 7: the top quadruple holds them all.
    const __m512i placed =
        _mm512_sllv_epi64(digit_values, _mm512_slli_epi64(_mm512_sub_epi64(_mm512_set1_epi64(8), count), 3));
    const __m512i pairs = _mm512_maddubs_epi16(placed, _mm512_set1_epi16(0x010A));
    const __m512i value = _mm512_srli_epi64(_mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064)), 32);
    // 1 to 3 digits: count - 1 below 3, unsigned.
    const __mmask8 malformed = _mm512_mask_cmpge_epu64_mask(marked, _mm512_sub_epi64(count, _mm512_set1_epi64(1)),
                                                            _mm512_set1_epi64(k_long_number_exponent_digits));
    return lane_exponents{_mm512_mask_sub_epi64(value, negative, _mm512_setzero_si512(), value), malformed};
}

// The eight w placed in 19 digit places: each pair register's significant
// digits moved by `shape` (per lane: byte 0 the first digit's place less 5,
// byte 1 the output byte from which one more is added to skip the point,
// byte 2 the end of the output bytes kept) to output bytes 5 to 23.
QUOR_AVX512_VBMI_TARGET inline __m512i placed_digits(const __m512i digit_values[4], __m512i shape) {
    const __m512i local =
        _mm512_set_epi8(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                        6, 5, 4, 3, 2, 1, 0, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                        12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    constexpr __mmask64 k_high_half = 0xFFFFFFFF00000000ULL;
    const __m512i iota = _mm512_mask_add_epi8(local, k_high_half, local, _mm512_set1_epi8(32));
    const __m512i lane_byte = _mm512_maskz_mov_epi8(k_high_half, _mm512_set1_epi8(8));
    __m512i eights[4];
    _Pragma("GCC unroll 4") for (int k = 0; k < 4; ++k) {
        // Byte c of lane 2k to the low half, of lane 2k + 1 to the high.
        const __m512i select = _mm512_add_epi8(lane_byte, _mm512_set1_epi8(static_cast<char>(16 * k)));
        const __m512i first = _mm512_permutexvar_epi8(select, shape);
        const __m512i split = _mm512_permutexvar_epi8(_mm512_add_epi8(select, _mm512_set1_epi8(1)), shape);
        const __m512i limit = _mm512_permutexvar_epi8(_mm512_add_epi8(select, _mm512_set1_epi8(2)), shape);
        __m512i index = _mm512_add_epi8(first, iota);
        index = _mm512_mask_add_epi8(index, _mm512_cmpge_epu8_mask(local, split), index, _mm512_set1_epi8(1));
        const __mmask64 kept = _mm512_cmplt_epu8_mask(local, limit) & 0xFFFFFFE0FFFFFFE0ULL;
        const __m512i digits = _mm512_maskz_permutexvar_epi8(kept, index, digit_values[k]);
        const __m512i pairs = _mm512_maddubs_epi16(digits, _mm512_set1_epi16(0x010A));
        const __m512i quads = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
        eights[k] = _mm512_add_epi64(_mm512_mul_epu32(quads, _mm512_set1_epi64(10000)), _mm512_srli_epi64(quads, 32));
    }
    // Each field's three words of eight places (the first holding three
    // digits at most) to one lane a field.
    const __m512i words01 = _mm512_setr_epi64(0, 4, 8, 12, 1, 5, 9, 13);
    const __m512i words2 = _mm512_setr_epi64(2, 6, 10, 14, 2, 6, 10, 14);
    const __m512i first_second01 = _mm512_permutex2var_epi64(eights[0], words01, eights[1]);
    const __m512i first_second23 = _mm512_permutex2var_epi64(eights[2], words01, eights[3]);
    const __m512i third01 = _mm512_permutex2var_epi64(eights[0], words2, eights[1]);
    const __m512i third23 = _mm512_permutex2var_epi64(eights[2], words2, eights[3]);
    const __m512i first = _mm512_shuffle_i64x2(first_second01, first_second23, 0x44);
    const __m512i second = _mm512_shuffle_i64x2(first_second01, first_second23, 0xEE);
    const __m512i third = _mm512_shuffle_i64x2(third01, third23, 0x44);
    return _mm512_add_epi64(_mm512_add_epi64(_mm512_mullo_epi64(first, _mm512_set1_epi64(10000000000000000LL)),
                                             _mm512_mul_epu32(second, _mm512_set1_epi64(100000000))),
                            third);
}

// The eights of fields that one call values side by side: their chains
// are independent, and one eight's chain is longer than the processor's
// window of instructions in flight, so that eights valued in turn barely
// overlap. Each step below runs for every eight before the next step.
#define QUOR_EACH_EIGHT _Pragma("GCC unroll 4") for (std::ptrdiff_t h = 0; h < eights; ++h)

// Never inlined: its spills of vector registers (64 bytes each) would
// double the frame of the reader's loop, which the exact conversion's
// frames then stand on; out of line they come and go with the call, one
// per 8 or 32 fields.
template <int eights>
QUOR_NEVER_INLINE QUOR_AVX512_VBMI_TARGET std::uint32_t
store_long_number_eights(const unsigned char *run, const std::uint16_t *offsets, std::uint32_t present,
                         const std::uint64_t *powers, double *slots) {
    __mmask8 lanes[eights];
    __m128i starts[eights];
    // A lane not present reads the run's first field instead.
    alignas(16) std::uint16_t start[eights][8];
    QUOR_EACH_EIGHT {
        lanes[h] = static_cast<__mmask8>(present >> (8 * h));
        starts[h] = _mm_maskz_loadu_epi16(lanes[h], offsets + 8 * h);
        _mm_store_si128(reinterpret_cast<__m128i *>(start[h]), starts[h]);
    }
    __m512i digit_values[eights][4];
    __mmask64 digits[eights][4];
    __mmask64 points[eights][4];
    __mmask64 zeros[eights][4];
    QUOR_EACH_EIGHT {
        _Pragma("GCC unroll 4") for (std::size_t k = 0; k < 4; ++k) {
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(run + start[h][2 * k]));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(run + start[h][2 * k + 1]));
            const __m512i text = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
            digit_values[h][k] = _mm512_sub_epi8(text, _mm512_set1_epi8('0'));
            digits[h][k] = _mm512_cmplt_epu8_mask(digit_values[h][k], _mm512_set1_epi8(10));
            points[h][k] = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('.'));
            zeros[h][k] = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('0'));
        }
    }
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i five = _mm512_set1_epi64(5);
    __m512i digit_lanes[eights];
    __m512i point_lanes[eights];
    __m512i zero_lanes[eights];
    QUOR_EACH_EIGHT {
        digit_lanes[h] = field_lanes(digits[h]);
        point_lanes[h] = field_lanes(points[h]);
        zero_lanes[h] = field_lanes(zeros[h]);
    }

    // The sign, from each field's first byte.
    __mmask8 negative[eights];
    __m512i from_sign[eights];
    QUOR_EACH_EIGHT {
        const __m512i firsts = _mm512_setr_epi64(0, 4, 8, 12, 0, 0, 0, 0);
        const __m512i first_byte = _mm512_and_si512(
            _mm512_shuffle_i64x2(_mm512_permutex2var_epi64(digit_values[h][0], firsts, digit_values[h][1]),
                                 _mm512_permutex2var_epi64(digit_values[h][2], firsts, digit_values[h][3]), 0x44),
            _mm512_set1_epi64(0xFF));
        negative[h] = _mm512_cmpeq_epi64_mask(first_byte, _mm512_set1_epi64(static_cast<unsigned char>('-' - '0')));
        const __mmask8 signed_lanes =
            negative[h] | _mm512_cmpeq_epi64_mask(first_byte, _mm512_set1_epi64(static_cast<unsigned char>('+' - '0')));
        from_sign[h] = _mm512_mask_slli_epi64(_mm512_set1_epi64(-1), signed_lanes, _mm512_set1_epi64(-1), 1);
    }

    // The shape. Bit 32 stands for the byte after the window: no scan
    // passes it.
    __m512i non_digits[eights];
    __m512i integer_end[eights];
    __mmask8 pointed[eights];
    QUOR_EACH_EIGHT {
        non_digits[h] = _mm512_and_si512(_mm512_ternarylogic_epi64(digit_lanes[h], _mm512_set1_epi64(0xFFFFFFFFLL),
                                                                   _mm512_set1_epi64(1LL << 32), 0xBE),
                                         from_sign[h]);
        integer_end[h] = lowest_bit_index(non_digits[h]);
        pointed[h] = _mm512_test_epi64_mask(_mm512_srlv_epi64(point_lanes[h], integer_end[h]), one);
    }
    __m512i end[eights];
    __m512i first[eights];
    __mmask8 has_significant[eights];
    QUOR_EACH_EIGHT {
        const __m512i after_point = _mm512_sllv_epi64(_mm512_set1_epi64(-1), _mm512_add_epi64(integer_end[h], one));
        end[h] = _mm512_mask_mov_epi64(integer_end[h], pointed[h],
                                       lowest_bit_index(_mm512_and_si512(non_digits[h], after_point)));
        const __m512i before_end = _mm512_sub_epi64(_mm512_sllv_epi64(one, end[h]), one);
        const __m512i significant = _mm512_and_si512(_mm512_andnot_si512(zero_lanes[h], digit_lanes[h]),
                                                     _mm512_and_si512(before_end, from_sign[h]));
        has_significant[h] = _mm512_mask_test_epi64_mask(lanes[h], significant, significant);
        first[h] = lowest_bit_index(significant);
    }
    __m512i count[eights];
    __m512i before_point[eights];
    __m512i w[eights];
    QUOR_EACH_EIGHT {
        const __m512i integer_places = _mm512_sub_epi64(integer_end[h], first[h]);
        const __mmask8 point_inside = pointed[h] & _mm512_cmpgt_epi64_mask(integer_end[h], first[h]);
        count[h] = _mm512_mask_sub_epi64(_mm512_sub_epi64(end[h], first[h]), point_inside,
                                         _mm512_sub_epi64(end[h], first[h]), one);
        before_point[h] = _mm512_mask_add_epi64(integer_places, _mm512_cmplt_epi64_mask(integer_end[h], first[h]),
                                                integer_places, one);
        const __m512i split = _mm512_mask_add_epi64(_mm512_set1_epi64(64), point_inside, integer_places, five);
        const __m512i shape = _mm512_ternarylogic_epi64(
            _mm512_and_si512(_mm512_sub_epi64(first[h], five), _mm512_set1_epi64(0xFF)), _mm512_slli_epi64(split, 8),
            _mm512_slli_epi64(_mm512_add_epi64(count[h], five), 16), 0xFE);
        w[h] = placed_digits(digit_values[h], shape);
    }

    // The exponent, from the word at each number's end.
    __m512i q[eights];
    __mmask8 quick[eights];
    __mmask8 distant = 0;
    QUOR_EACH_EIGHT {
        const __m256i at = _mm256_add_epi32(_mm256_cvtepu16_epi32(starts[h]), _mm512_cvtepi64_epi32(end[h]));
        const __m512i tail = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), lanes[h], at, run, 1);
        const __mmask8 marked = _mm512_cmpeq_epi64_mask(
            _mm512_and_si512(_mm512_or_si512(tail, _mm512_set1_epi64(0x20)), _mm512_set1_epi64(0xFF)),
            _mm512_set1_epi64('e'));
        const lane_exponents exponents = read_lane_exponents(tail, marked);
        const __m512i unmarked_q = _mm512_sub_epi64(before_point[h], _mm512_set1_epi64(k_long_number_digits));
        q[h] = _mm512_mask_add_epi64(unmarked_q, marked, unmarked_q, exponents.value);
        const __mmask8 shaped = _mm512_mask_cmplt_epi64_mask(
            _mm512_mask_cmple_epi64_mask(has_significant[h], count[h], _mm512_set1_epi64(k_long_number_digits)), end[h],
            _mm512_set1_epi64(k_long_number_window));
        const auto valued = static_cast<__mmask8>(shaped & ~exponents.malformed);
        // The quick product, as quick_product_bits (base/quick_product.h):
        // q in -307..-1 or 56..288, each range one unsigned compare.
        quick[h] =
            _mm512_mask_cmplt_epu64_mask(valued, _mm512_sub_epi64(q[h], _mm512_set1_epi64(k_lowest_quick_power)),
                                         _mm512_set1_epi64(-k_lowest_quick_power)) |
            _mm512_mask_cmplt_epu64_mask(valued, _mm512_sub_epi64(q[h], _mm512_set1_epi64(k_inexact_powers_above)),
                                         _mm512_set1_epi64(k_highest_quick_power - k_inexact_powers_above + 1));
        distant |= _mm512_mask_cmpge_epu64_mask(quick[h], _mm512_sub_epi64(q[h], _mm512_set1_epi64(k_near_lowest)),
                                                _mm512_set1_epi64(k_near_count));
    }
    __m512i power[eights];
    if (distant == 0) {
        QUOR_EACH_EIGHT { power[h] = near_powers(powers, _mm512_sub_epi64(q[h], _mm512_set1_epi64(k_near_lowest))); }
    } else {
        QUOR_EACH_EIGHT {
            power[h] = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), quick[h], _mm512_slli_epi64(q[h], 1),
                                                   reinterpret_cast<const long long *>(powers), 8);
        }
    }
    std::uint32_t left = 0;
    QUOR_EACH_EIGHT {
        const __m512i w_shift = _mm512_lzcnt_epi64(w[h]);
        const __m512i high = multiply_high(_mm512_sllv_epi64(w[h], w_shift), power[h]);
        const __m512i top = _mm512_srli_epi64(high, 63);
        const __m512i shift = _mm512_add_epi64(top, _mm512_set1_epi64(k_quick_rounding_bit));
        const __m512i below_round_bit = _mm512_sub_epi64(_mm512_sllv_epi64(one, shift), one);
        // Stored where the product decides the rounding.
        const __mmask8 stored = _mm512_mask_cmpneq_epi64_mask(
            quick[h], _mm512_and_si512(high, _mm512_or_si512(_mm512_slli_epi64(below_round_bit, 1), one)),
            below_round_bit);
        const __m512i log2_power =
            _mm512_srai_epi64(_mm512_mullo_epi64(q[h], _mm512_set1_epi64(k_log2_five_scale)), k_log2_five_shift);
        const __m512i unit_bias = _mm512_sub_epi64(
            _mm512_add_epi64(_mm512_add_epi64(top, _mm512_set1_epi64(k_quick_unit_offset - k_min_unit_exponent)),
                             _mm512_add_epi64(q[h], log2_power)),
            w_shift);
        const __m512i mantissa = _mm512_srli_epi64(_mm512_add_epi64(_mm512_srlv_epi64(high, shift), one), 1);
        const __m512i magnitude = _mm512_add_epi64(_mm512_slli_epi64(unit_bias, 52), mantissa);
        const __m512i bits = _mm512_mask_or_epi64(magnitude, negative[h], magnitude,
                                                  _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ULL)));
        // As in store_short_numbers: a store under a mask is slow on some
        // processors.
        if (stored == 0xFF) {
            _mm512_storeu_si512(slots + 8 * h, bits);
        } else {
            _mm512_mask_storeu_epi64(slots + 8 * h, stored, bits);
            left |= (static_cast<std::uint32_t>(lanes[h]) & ~static_cast<std::uint32_t>(stored)) << (8 * h);
        }
    }
    return left;
}

#undef QUOR_EACH_EIGHT

QUOR_AVX512_VBMI_TARGET inline std::uint32_t store_long_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                                                std::uint32_t present, const std::uint64_t *powers,
                                                                double *slots) {
    return store_long_number_eights<1>(run, offsets, present, powers, slots);
}

} // namespace avx512_long

} // namespace quor

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
