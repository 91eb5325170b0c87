// SPDX-License-Identifier: MIT
// The AVX2 form of store_long_numbers (batch_kernels.h): long plain numbers
// valued four to a 256-bit register, two such groups side by side.
//
// A field's 32-byte window fills a register. Its masks of digits, points
// and zeros go to one 64-bit lane per field, where the number's shape is
// found with lane arithmetic, as the AVX-512 kernel finds it
// (avx512_long_numbers.h): the integer digits' end, the fraction's end, the
// first significant digit, how many there are. AVX2 has no byte permute
// across a register's halves, so each field's digits are loaded again from
// its first significant digit on (and from the byte after, for those past
// the point), which puts them in place; multiply-adds value them; the
// exponent comes from the word at each number's end; and the quick
// Eisel-Lemire product is four 32 x 32-bit products per lane, its power of
// five gathered from the table.
//
// Compiled for AVX2 by its attribute (instruction_set.h), run only where
// the processor has it (processor_features.h).
#ifndef QUOR_ASCII_IMAGE_AVX2_LONG_NUMBERS_H
#define QUOR_ASCII_IMAGE_AVX2_LONG_NUMBERS_H

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/binary64.h"
#include "base/inline_hints.h"
#include "base/quick_product.h"
#include "kernel/avx2_lane_bits.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/lane_masks.h"
#include "kernel/word_digits.h"

#if !QUOR_USE_AVX2
#error "avx2_long_numbers.h needs QUOR_USE_AVX2 (kernel/instruction_set.h)"
#endif

namespace quor {

namespace avx2_long {

// Loops over a group's lanes and over the groups, unrolled: their vectors
// then stay in registers, not in arrays on the stack.
#define QUOR_UNROLLED _Pragma("GCC unroll 4")

inline constexpr int k_group_lanes = 4;

// The first significant digit that a field's own bytes are loaded from: a
// load of 32 bytes there, and one from the byte after, stays within
// k_long_number_reach. A number with more bytes before it (a sign, zeros,
// the point) is loaded from a copy of its field.
inline constexpr int k_farthest_first_in_place = static_cast<int>(k_long_number_reach) - k_long_number_window - 1;

// The copy's size: the loads from any first significant digit of the
// window, the 32 bytes past k_long_number_reach zeros.
inline constexpr std::size_t k_field_copy_size = 2 * k_long_number_window + 8;

// `byte` in every byte, made as a 64-bit constant: one broadcast from
// memory, where a byte's constant takes a general register, a move and a
// broadcast.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i each_byte(unsigned char byte) {
    return _mm256_set1_epi64x(static_cast<long long>(0x0101010101010101ULL * byte));
}

// Each lane of `mask` (all ones or zeros) as a bit, lane 0 in bit 0.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET std::uint32_t lane_bits(__m256i mask) {
    return static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(mask)));
}

// The high 64 bits of each lane's 64 x 64-bit product, from four 32 x 32.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i multiply_high(__m256i a, __m256i b) {
    const __m256i a_high = _mm256_srli_epi64(a, 32);
    const __m256i b_high = _mm256_srli_epi64(b, 32);
    const __m256i low_low = _mm256_mul_epu32(a, b);
    const __m256i low_high = _mm256_mul_epu32(a, b_high);
    const __m256i high_low = _mm256_mul_epu32(a_high, b);
    const __m256i high_high = _mm256_mul_epu32(a_high, b_high);
    const __m256i low_words = _mm256_set1_epi64x(0xFFFFFFFFLL);
    const __m256i middle =
        _mm256_add_epi64(_mm256_srli_epi64(low_low, 32), _mm256_add_epi64(_mm256_and_si256(low_high, low_words),
                                                                          _mm256_and_si256(high_low, low_words)));
    return _mm256_add_epi64(_mm256_add_epi64(high_high, _mm256_srli_epi64(low_high, 32)),
                            _mm256_add_epi64(_mm256_srli_epi64(high_low, 32), _mm256_srli_epi64(middle, 32)));
}

// The index of the lowest set bit of each 64-bit lane below 2^52, that
// bit's place: the exponent of its power of two converted to a double
// exactly (AVX2 has no bit scan in lanes). A lane of 0 gives -1023.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i lowest_bit_index(__m256i x) {
    const __m256i lowest = _mm256_and_si256(x, _mm256_sub_epi64(_mm256_setzero_si256(), x));
    const __m256i two_52 = _mm256_set1_epi64x(0x4330000000000000LL);
    const __m256d power =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(lowest, two_52)), _mm256_castsi256_pd(two_52));
    return _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(power), 52), _mm256_set1_epi64x(1023));
}

// Four fields on their way from text to bits, a lane each; a mask lane is
// all ones or zeros.
struct group_state {
    const unsigned char *field[k_group_lanes];
    __m256i present;  // mask: the lanes asked for
    __m256i negative; // mask
    __m256i digits;   // bit i: byte i of the window is a digit (the sign counts as one)
    __m256i points;   // bit i: byte i is '.'
    __m256i zeros;    // bit i: byte i is '0' (or the sign): no significant digit
    __m256i end;
    __m256i first;        // the first significant digit, 0 where there is none
    __m256i count;        // significant digits
    __m256i point_at;     // the point's place from `first` on, 32 for none there
    __m256i before_point; // digit places from the first significant digit to the point
    __m256i shaped;       // mask: asked for, 1 to 19 significant digits, ending inside the window
    __m256i tail;         // the word at the number's end
    __m256i w;
    __m256i q;
    __m256i quick; // mask: shaped, a well-formed exponent, q in the quick range
};

// Four words as the lanes of a register.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i lanes_of(const std::uint64_t words[k_group_lanes]) {
    return _mm256_setr_epi64x(static_cast<long long>(words[0]), static_cast<long long>(words[1]),
                              static_cast<long long>(words[2]), static_cast<long long>(words[3]));
}

// The windows' byte masks as lanes, and each field's sign. A lane not
// present reads the run's first field instead.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET void classify_windows(const unsigned char *run, const std::uint16_t *offsets,
                                                          std::uint32_t lanes, group_state *group) {
    std::uint64_t digit_masks[k_group_lanes];
    std::uint64_t point_masks[k_group_lanes];
    std::uint64_t zero_masks[k_group_lanes];
    std::uint64_t first_bytes[k_group_lanes];
    QUOR_UNROLLED for (int k = 0; k < k_group_lanes; ++k) {
        const std::uint32_t offset = offsets[k] & (0U - (lanes >> k & 1U));
        const unsigned char *const field = run + offset;
        group->field[k] = field;
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(field));
        const __m256i digit_values = _mm256_sub_epi8(text, each_byte('0'));
        const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit_values, each_byte(9)), digit_values);
        digit_masks[k] = static_cast<std::uint32_t>(_mm256_movemask_epi8(digit));
        point_masks[k] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, each_byte('.'))));
        zero_masks[k] =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(digit_values, _mm256_setzero_si256())));
        first_bytes[k] = field[0];
    }
    const __m256i first_byte = lanes_of(first_bytes);
    group->negative = _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('-'));
    // A sign is taken for a leading digit that is no significant one: the
    // scans then start past it.
    const __m256i sign =
        _mm256_and_si256(_mm256_or_si256(group->negative, _mm256_cmpeq_epi64(first_byte, _mm256_set1_epi64x('+'))),
                         _mm256_set1_epi64x(1));
    group->digits = _mm256_or_si256(lanes_of(digit_masks), sign);
    group->points = lanes_of(point_masks);
    group->zeros = _mm256_or_si256(lanes_of(zero_masks), sign);
    const __m256i lane_bit = _mm256_setr_epi64x(1, 2, 4, 8);
    group->present = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(lanes), lane_bit), lane_bit);
}

// The number's shape from the masks, as portable_batch_kernels'
// long_number_digits finds it. Bit 32 stands for the byte after the window:
// no scan passes it.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET void find_shape(group_state *group) {
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i non_digits = _mm256_xor_si256(group->digits, _mm256_set1_epi64x(0x1FFFFFFFFLL));
    const __m256i integer_end = lowest_bit_index(non_digits);
    const __m256i pointed =
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_srlv_epi64(group->points, integer_end), one), one);
    // The fraction ends at the next non-digit past the point.
    const __m256i fraction_end = lowest_bit_index(_mm256_and_si256(non_digits, _mm256_sub_epi64(non_digits, one)));
    const __m256i end = _mm256_blendv_epi8(integer_end, fraction_end, pointed);
    const __m256i before_end = _mm256_sub_epi64(_mm256_sllv_epi64(one, end), one);
    const __m256i significant = _mm256_andnot_si256(group->zeros, _mm256_and_si256(group->digits, before_end));
    const __m256i none = _mm256_cmpeq_epi64(significant, _mm256_setzero_si256());
    const __m256i first = _mm256_andnot_si256(none, lowest_bit_index(significant));
    const __m256i point_inside = _mm256_and_si256(pointed, _mm256_cmpgt_epi64(integer_end, first));
    // A point inside is no digit; one before the first significant digit
    // (0.001) leaves that digit's place one past the point.
    const __m256i count = _mm256_add_epi64(_mm256_sub_epi64(end, first), point_inside);
    const __m256i integer_places = _mm256_sub_epi64(integer_end, first);
    group->before_point = _mm256_sub_epi64(integer_places, _mm256_cmpgt_epi64(first, integer_end));
    const __m256i shaped = _mm256_andnot_si256(
        none, _mm256_and_si256(group->present,
                               _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(k_long_number_digits + 1), count),
                                                _mm256_cmpgt_epi64(_mm256_set1_epi64x(k_long_number_window), end))));
    group->shaped = shaped;
    group->end = end;
    // Lanes not shaped are valued from their field's start, all their
    // digits dropped: any first, count and point of theirs stay unread.
    group->first = _mm256_and_si256(first, shaped);
    group->count = _mm256_and_si256(count, shaped);
    group->point_at = _mm256_blendv_epi8(_mm256_set1_epi64x(k_long_number_window), integer_places,
                                         _mm256_and_si256(point_inside, shaped));
}

// One field's significant digits from `digits` on, the point at
// `point_at` taken out, the first `count` kept: lane 0 their first eight
// valued, lane 1 the next eight, lane 2 the last three (digit places 16 to
// 18), lane 3 zero.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i value_digit_places(const unsigned char *digits, int point_at, int count) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(digits));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(digits + 1));
    const __m256i before_point = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lanes_below(point_at)));
    const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lanes_below(count)));
    const __m256i values =
        _mm256_and_si256(_mm256_sub_epi8(_mm256_blendv_epi8(after, here, before_point), each_byte('0')), kept);
    // Pairs, quadruples, then eights; digit places 16 to 18 weighed
    // 100, 10 and 1 within their quadruple.
    const __m256i pair_weights = _mm256_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 1, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i quad_weights = _mm256_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1, 10, 1, 0, 0, 0, 0, 0, 0);
    const __m256i quads = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pair_weights), quad_weights);
    return _mm256_add_epi64(_mm256_mul_epu32(quads, _mm256_setr_epi64x(10000, 10000, 1, 0)),
                            _mm256_srli_epi64(quads, 32));
}

// w for each field, its significant digits in 19 digit places, and the
// word at each number's end.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET void place_digits(group_state *group) {
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(group->first, _mm256_slli_epi64(group->point_at, 8)),
                        _mm256_or_si256(_mm256_slli_epi64(group->count, 16), _mm256_slli_epi64(group->end, 24)));
    alignas(32) std::uint64_t shapes[k_group_lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(shapes), packed);
    // The far ones, rare, from a copy of their field with zeros after it.
    alignas(32) unsigned char copies[k_group_lanes][k_field_copy_size];
    std::uint64_t tails[k_group_lanes];
    __m256i places[k_group_lanes];
    QUOR_UNROLLED for (int k = 0; k < k_group_lanes; ++k) {
        const std::uint64_t shape = shapes[k];
        const auto first = static_cast<int>(shape & 0xFFU);
        const unsigned char *source = group->field[k];
        if (first > k_farthest_first_in_place) {
            std::memset(copies[k], 0, sizeof copies[k]);
            std::memcpy(copies[k], group->field[k], k_long_number_reach);
            source = copies[k];
        }
        places[k] = value_digit_places(source + first, static_cast<int>(shape >> 8 & 0xFFU),
                                       static_cast<int>(shape >> 16 & 0xFFU));
        tails[k] = load_word(group->field[k] + (shape >> 24 & 0xFFU));
    }
    group->tail = lanes_of(tails);

    // Lane j of places[k] to lane k of the j-th word.
    const __m256i low01 = _mm256_unpacklo_epi64(places[0], places[1]);
    const __m256i high01 = _mm256_unpackhi_epi64(places[0], places[1]);
    const __m256i low23 = _mm256_unpacklo_epi64(places[2], places[3]);
    const __m256i high23 = _mm256_unpackhi_epi64(places[2], places[3]);
    const __m256i first_eight = _mm256_permute2x128_si256(low01, low23, 0x20);
    const __m256i last_three = _mm256_permute2x128_si256(low01, low23, 0x31);
    const __m256i second_eight = _mm256_permute2x128_si256(high01, high23, 0x20);
    // w = first_eight * 10^11 + second_eight * 10^3 + last_three, the first
    // product by the two halves of 10^11.
    constexpr long long k_ten_to_11 = 100000000000LL;
    const __m256i times_ten_to_11 =
        _mm256_add_epi64(_mm256_mul_epu32(first_eight, _mm256_set1_epi64x(k_ten_to_11 & 0xFFFFFFFFLL)),
                         _mm256_slli_epi64(_mm256_mul_epu32(first_eight, _mm256_set1_epi64x(k_ten_to_11 >> 32)), 32));
    group->w = _mm256_add_epi64(
        _mm256_add_epi64(times_ten_to_11, _mm256_mul_epu32(second_eight, _mm256_set1_epi64x(1000))), last_three);
}

// q from the point's place and the exponent, read from the word at each
// number's end (marker, optional sign, 1 to 3 digits); `quick` where the
// product decides the rounding.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET void read_exponents(group_state *group) {
    const __m256i tail = group->tail;
    const __m256i low_byte = _mm256_set1_epi64x(0xFF);
    const __m256i marked = _mm256_cmpeq_epi64(
        _mm256_and_si256(_mm256_or_si256(tail, _mm256_set1_epi64x(0x20)), low_byte), _mm256_set1_epi64x('e'));
    const __m256i sign = _mm256_and_si256(_mm256_srli_epi64(tail, 8), low_byte);
    const __m256i negative = _mm256_cmpeq_epi64(sign, _mm256_set1_epi64x('-'));
    const __m256i signed_lanes = _mm256_or_si256(negative, _mm256_cmpeq_epi64(sign, _mm256_set1_epi64x('+')));
    const __m256i skip = _mm256_add_epi64(_mm256_set1_epi64x(8), _mm256_and_si256(signed_lanes, _mm256_set1_epi64x(8)));
    // The bytes shifted in at the top are zeros: no digits.
    const __m256i digit_values = _mm256_sub_epi8(_mm256_srlv_epi64(tail, skip), each_byte('0'));
    const __m256i non_digits = _mm256_xor_si256(
        _mm256_cmpeq_epi8(_mm256_min_epu8(digit_values, each_byte(9)), digit_values), _mm256_set1_epi8(-1));
    const __m256i digit_bits = bits_below_lowest_byte(non_digits);
    // The last digit in byte 7: the top quadruple holds them all.
    const __m256i placed = _mm256_sllv_epi64(digit_values, _mm256_sub_epi64(_mm256_set1_epi64x(64), digit_bits));
    const __m256i pairs = _mm256_maddubs_epi16(placed, _mm256_set1_epi64x(0x010A010A010A010ALL));
    const __m256i magnitude = _mm256_srli_epi64(_mm256_madd_epi16(pairs, _mm256_set1_epi64x(0x0001006400010064LL)), 32);
    const __m256i exponent = _mm256_sub_epi64(_mm256_xor_si256(magnitude, negative), negative);
    const __m256i malformed =
        _mm256_or_si256(_mm256_cmpeq_epi64(digit_bits, _mm256_setzero_si256()),
                        _mm256_cmpgt_epi64(digit_bits, _mm256_set1_epi64x(8LL * k_long_number_exponent_digits)));
    group->q = _mm256_add_epi64(_mm256_sub_epi64(group->before_point, _mm256_set1_epi64x(k_long_number_digits)),
                                _mm256_and_si256(marked, exponent));
    const __m256i valued = _mm256_andnot_si256(_mm256_and_si256(marked, malformed), group->shaped);
    // q in -307..-1 or 56..288.
    const __m256i q = group->q;
    const __m256i negative_quick = _mm256_and_si256(_mm256_cmpgt_epi64(q, _mm256_set1_epi64x(k_lowest_quick_power - 1)),
                                                    _mm256_cmpgt_epi64(_mm256_setzero_si256(), q));
    const __m256i positive_quick =
        _mm256_and_si256(_mm256_cmpgt_epi64(q, _mm256_set1_epi64x(k_max_exact_power_of_five)),
                         _mm256_cmpgt_epi64(_mm256_set1_epi64x(k_highest_quick_power + 1), q));
    group->quick = _mm256_and_si256(valued, _mm256_or_si256(negative_quick, positive_quick));
}

// The zero bits above the highest set bit of each lane from 2^59 to
// 2^64 - 1, from its top four bits: w is 10^18 at least.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET __m256i zeros_above_top_bit(__m256i w) {
    const __m256i leading_zeros = _mm256_setr_epi8(4, 3, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 2, 1, 1, 1,
                                                   1, 0, 0, 0, 0, 0, 0, 0, 0);
    return _mm256_and_si256(_mm256_shuffle_epi8(leading_zeros, _mm256_srli_epi64(w, 60)), _mm256_set1_epi64x(0xFF));
}

// The quick product of each quick lane, as quick_product_bits
// (base/quick_product.h), stored where it decides the rounding; returns
// the lanes of `lanes` left.
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET std::uint32_t
store_quick_products(const group_state &group, const std::uint64_t *powers, std::uint32_t lanes, double *slots) {
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i power =
        _mm256_mask_i64gather_epi64(_mm256_setzero_si256(), reinterpret_cast<const long long *>(powers),
                                    _mm256_slli_epi64(group.q, 1), group.quick, 8);
    const __m256i w_shift = zeros_above_top_bit(group.w);
    const __m256i high = multiply_high(_mm256_sllv_epi64(group.w, w_shift), power);
    const __m256i top = _mm256_srli_epi64(high, 63);
    const __m256i shift = _mm256_add_epi64(top, _mm256_set1_epi64x(k_quick_rounding_bit));
    const __m256i below_round_bit = _mm256_sub_epi64(_mm256_sllv_epi64(one, shift), one);
    const __m256i undecided = _mm256_cmpeq_epi64(
        _mm256_and_si256(high, _mm256_or_si256(_mm256_slli_epi64(below_round_bit, 1), one)), below_round_bit);
    const __m256i stored = _mm256_andnot_si256(undecided, group.quick);
    // floor(log2(5^q)) in the low 32 bits of each lane, all that the
    // exponent field below keeps.
    const __m256i log2_power =
        _mm256_srai_epi32(_mm256_mullo_epi32(group.q, _mm256_set1_epi64x(k_log2_five_scale)), k_log2_five_shift);
    const __m256i unit_bias = _mm256_sub_epi64(
        _mm256_add_epi64(_mm256_add_epi64(top, _mm256_set1_epi64x(k_quick_unit_offset - k_min_unit_exponent)),
                         _mm256_add_epi64(group.q, log2_power)),
        w_shift);
    const __m256i mantissa = _mm256_srli_epi64(_mm256_add_epi64(_mm256_srlv_epi64(high, shift), one), 1);
    const __m256i magnitude = _mm256_add_epi64(_mm256_slli_epi64(unit_bias, 52), mantissa);
    const __m256i bits = _mm256_or_si256(
        magnitude, _mm256_and_si256(group.negative, _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ULL))));
    const std::uint32_t stored_lanes = lane_bits(stored);
    if (stored_lanes == 0xFU) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(slots), bits);
        return 0;
    }
    _mm256_maskstore_epi64(reinterpret_cast<long long *>(slots), stored, bits);
    return lanes & ~stored_lanes;
}

// `groups` groups of four fields valued side by side, each step for every
// group before the next step: their chains are independent and overlap.
template <int groups>
QUOR_ALWAYS_INLINE QUOR_AVX2_TARGET std::uint32_t
store_long_number_groups(const unsigned char *run, const std::uint16_t *offsets, std::uint32_t present,
                         const std::uint64_t *powers, double *slots) {
    group_state group[groups];
    QUOR_UNROLLED for (std::ptrdiff_t h = 0; h < groups; ++h) {
        classify_windows(run, offsets + k_group_lanes * h, present >> (k_group_lanes * h) & 0xFU, &group[h]);
    }
    QUOR_UNROLLED for (std::ptrdiff_t h = 0; h < groups; ++h) { find_shape(&group[h]); }
    QUOR_UNROLLED for (std::ptrdiff_t h = 0; h < groups; ++h) { place_digits(&group[h]); }
    QUOR_UNROLLED for (std::ptrdiff_t h = 0; h < groups; ++h) { read_exponents(&group[h]); }
    std::uint32_t left = 0;
    QUOR_UNROLLED for (std::ptrdiff_t h = 0; h < groups; ++h) {
        const std::uint32_t lanes = present >> (k_group_lanes * h) & 0xFU;
        left |= store_quick_products(group[h], powers, lanes, slots + k_group_lanes * h) << (k_group_lanes * h);
    }
    return left;
}

// Eight fields, two groups. Called rather than inlined: its registers'
// spills take the stack only while it runs (as in avx512_long_numbers.h).
QUOR_NEVER_INLINE QUOR_AVX2_TARGET inline std::uint32_t store_long_numbers(const unsigned char *run,
                                                                           const std::uint16_t *offsets,
                                                                           std::uint32_t present,
                                                                           const std::uint64_t *powers, double *slots) {
    return store_long_number_groups<2>(run, offsets, present & 0xFFU, powers, slots);
}

// A run of k_long_number_run_lanes fields, eight at a time.
QUOR_NEVER_INLINE QUOR_AVX2_TARGET inline std::uint32_t
store_long_number_run(const unsigned char *run, const std::uint16_t *offsets, std::uint32_t present,
                      const std::uint64_t *powers, double *slots) {
    std::uint32_t left = 0;
    for (std::ptrdiff_t eight = 0; eight < k_long_number_run_eights; ++eight) {
        left |= store_long_number_groups<2>(run, offsets + 8 * eight, present >> (8 * eight) & 0xFFU, powers,
                                            slots + 8 * eight)
                << (8 * eight);
    }
    return left;
}

#undef QUOR_UNROLLED

} // namespace avx2_long

} // namespace quor

#endif
