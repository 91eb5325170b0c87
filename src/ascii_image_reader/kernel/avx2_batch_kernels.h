// SPDX-License-Identifier: MIT
// The batch kernels (batch_kernels.h) by AVX2: a stretch classified as two
// halves of 32 bytes, a compare per byte sought in each; eight short
// numbers loaded from their fields' starts into two registers of four
// lanes, valued as the AVX-512 set values them (avx512_batch_kernels.h)
// with compare results and blends in place of lane masks, converted from
// 32 bits and divided by their powers of ten four lanes at a time; long
// numbers four to a register (avx2_long_numbers.h).
//
// Each function is compiled for these instructions alone by its attribute,
// so the rest of the library keeps the baseline, and runs only where the
// processor has them (batch_kernel_sets.h, processor_features.h).
#ifndef QUOR_ASCII_IMAGE_AVX2_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_AVX2_BATCH_KERNELS_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "base/byte_masks.h"
#include "base/inline_hints.h"
#include "kernel/avx2_lane_bits.h"
#include "kernel/avx2_long_numbers.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"

#if !QUOR_USE_AVX2
#error "avx2_batch_kernels.h needs QUOR_USE_AVX2 (kernel/instruction_set.h)"
#endif

namespace quor {

struct avx2_batch_kernels : portable_batch_kernels {
    static constexpr const char *name = "avx2_batch_kernels";
    static constexpr bool k_long_numbers = true;

    static bool runs_on(const batch_kernel_features &features) { return features.avx2; }

    // `task::with<avx2_batch_kernels>(arguments...)`, compiled for AVX2.
    template <class task, class... types> QUOR_NEVER_INLINE QUOR_AVX2_TARGET static bool run(types... arguments) {
        return task::template with<avx2_batch_kernels>(arguments...);
    }

    QUOR_AVX2_TARGET static std::uint64_t half_masks(__m256i bytes, std::uint64_t *line_feeds, std::uint64_t *zeros) {
        // ':' and ';' differ in the lowest bit alone.
        const __m256i delimiters =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(','))),
                            _mm256_cmpeq_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(1)), _mm256_set1_epi8(';')));
        *line_feeds =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
        *zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(delimiters));
    }

    QUOR_AVX2_TARGET static byte_masks classify_stretch(const unsigned char *p) {
        std::uint64_t low_line_feeds = 0;
        std::uint64_t low_zeros = 0;
        std::uint64_t high_line_feeds = 0;
        std::uint64_t high_zeros = 0;
        const std::uint64_t low =
            half_masks(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), &low_line_feeds, &low_zeros);
        const std::uint64_t high =
            half_masks(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), &high_line_feeds, &high_zeros);
        return byte_masks{low | high << 32, low_line_feeds | high_line_feeds << 32, low_zeros | high_zeros << 32};
    }

    // The bytes of a compare's result as bits `at` and up.
    QUOR_AVX2_TARGET static std::uint64_t bits_at(__m256i equal, int at) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))) << at;
    }

    QUOR_AVX2_TARGET static void half_text_masks(__m256i bytes, text_masks *masks, int at) {
        const __m256i digit_values = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
        masks->digits |=
            bits_at(_mm256_cmpeq_epi8(_mm256_min_epu8(digit_values, _mm256_set1_epi8(9)), digit_values), at);
        masks->signs |= bits_at(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')),
                                                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-'))),
                                at);
        masks->commas |= bits_at(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(',')), at);
        masks->carriage_returns |= bits_at(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')), at);
        masks->tabs |= bits_at(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')), at);
        masks->spaces |= bits_at(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')), at);
        masks->points |= bits_at(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.')), at);
        masks->exponents |=
            bits_at(_mm256_cmpeq_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e')), at);
    }

    QUOR_AVX2_TARGET static text_masks classify_text_stretch(const unsigned char *p) {
        text_masks masks{};
        half_text_masks(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), &masks, 0);
        half_text_masks(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), &masks, 32);
        return masks;
    }

    // POPCNT comes with these instructions: the builtin becomes it in
    // every function compiled for them, into which this one is inlined.
    QUOR_ALWAYS_INLINE static int count_bits(std::uint64_t x) { return __builtin_popcountll(x); }

    QUOR_ALWAYS_INLINE static bool lines_of_fields(std::uint64_t starts, std::uint64_t line_feeds, std::uint64_t fields,
                                                   std::uint64_t /*pattern*/, std::uint64_t *open) {
        return count_lines_of_fields<avx2_batch_kernels>(starts, line_feeds, fields, open);
    }

    // The byte at bit `at` of each lane, 0 where `at` is 64 or more.
    QUOR_AVX2_TARGET static __m256i byte_at(__m256i lanes, __m256i at) {
        return _mm256_and_si256(_mm256_srlv_epi64(lanes, at), _mm256_set1_epi64x(0xFF));
    }

    // Four lanes' text valued: their digits as integers, eight times their
    // digits after the point (their power of ten), their sign bits, and
    // whether each is stored (all ones), within `lanes` (all ones each).
    // Counts of bytes are kept as counts of bits, the shifts they feed.
    struct valued_half {
        __m256i digits;
        __m256i fraction_bits;
        __m256i sign_bits;
        __m256i stored;
    };

    QUOR_AVX2_TARGET static valued_half value_half(__m256i text, __m256i lanes) {
        const __m256i first = _mm256_and_si256(text, _mm256_set1_epi64x(0xFF));
        const __m256i negative = _mm256_cmpeq_epi64(first, _mm256_set1_epi64x('-'));
        const __m256i signed_lanes = _mm256_or_si256(negative, _mm256_cmpeq_epi64(first, _mm256_set1_epi64x('+')));
        const __m256i sign_width = _mm256_and_si256(signed_lanes, _mm256_set1_epi64x(8));
        // The text after the sign; the bytes shifted in at the top are zeros.
        const __m256i number = _mm256_srlv_epi64(text, sign_width);

        const __m256i digit_values = _mm256_sub_epi8(number, _mm256_set1_epi8('0'));
        const __m256i digits = _mm256_cmpeq_epi8(_mm256_min_epu8(digit_values, _mm256_set1_epi8(9)), digit_values);
        const __m256i non_digits = _mm256_xor_si256(digits, _mm256_set1_epi8(-1));
        // The integer digits end at the first non-digit; a point there
        // starts the fraction, which ends at the first non-digit after it.
        const __m256i integer_end = bits_below_lowest_byte(non_digits);
        const __m256i pointed = _mm256_cmpeq_epi64(byte_at(number, integer_end), _mm256_set1_epi64x('.'));
        __m256i end = integer_end;
        __m256i count = integer_end;
        __m256i fraction = _mm256_setzero_si256();
        __m256i without_point = digit_values;
        // Lanes of integers alone, as in a file of integers, skip the point.
        if (!_mm256_testz_si256(pointed, pointed)) {
            const __m256i after_point =
                _mm256_sllv_epi64(_mm256_set1_epi64x(-1), _mm256_add_epi64(integer_end, _mm256_set1_epi64x(8)));
            end = _mm256_blendv_epi8(integer_end, bits_below_lowest_byte(_mm256_and_si256(non_digits, after_point)),
                                     pointed);
            count = _mm256_sub_epi64(end, _mm256_and_si256(pointed, _mm256_set1_epi64x(8))); // a point is no digit
            fraction = _mm256_and_si256(pointed, _mm256_sub_epi64(count, integer_end));
            // From the point on, each byte is the one after it.
            const __m256i from_point =
                _mm256_and_si256(pointed, _mm256_sllv_epi64(_mm256_set1_epi64x(-1), integer_end));
            without_point = _mm256_blendv_epi8(digit_values, _mm256_srli_epi64(digit_values, 8), from_point);
        }

        // Stored: a digit at least, the end inside the lane (at byte 7 at
        // the latest, with the sign), and no exponent marker there.
        const __m256i marked = _mm256_cmpeq_epi64(_mm256_or_si256(byte_at(number, end), _mm256_set1_epi64x(0x20)),
                                                  _mm256_set1_epi64x('e'));
        const __m256i inside = _mm256_cmpgt_epi64(_mm256_set1_epi64x(64), _mm256_add_epi64(end, sign_width));
        const __m256i some_digit = _mm256_cmpgt_epi64(count, _mm256_setzero_si256());
        const __m256i stored =
            _mm256_andnot_si256(marked, _mm256_and_si256(_mm256_and_si256(lanes, inside), some_digit));

        // The digits moved to the lane's top: the last digit in byte 7,
        // zeros before the first. Pairs, quadruples, then the two
        // quadruples of each lane.
        const __m256i placed = _mm256_sllv_epi64(without_point, _mm256_sub_epi64(_mm256_set1_epi64x(64), count));
        const __m256i pairs = _mm256_maddubs_epi16(placed, _mm256_set1_epi16(0x010A));
        const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
        const __m256i value =
            _mm256_add_epi64(_mm256_mul_epu32(quads, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(quads, 32));
        return valued_half{
            value, fraction,
            _mm256_and_si256(negative, _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ULL))), stored};
    }

    // The low 32 bits of each 64-bit lane of two halves, in lane order.
    QUOR_AVX2_TARGET static __m256i low_halves(__m256i low, __m256i high) {
        const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
        return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(low, even), _mm256_permutevar8x32_epi32(high, even),
                                  0xF0);
    }

    // Each lane of `lanes` (bits 0-3) as all ones or zeros.
    QUOR_AVX2_TARGET static __m256i lane_mask(std::uint32_t lanes) {
        const __m256i bits = _mm256_setr_epi64x(1, 2, 4, 8);
        return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(lanes), bits), bits);
    }

    // The first 8 bytes of four fields; those of the lanes outside `lanes`
    // (whose offsets may be anything) from the run's start instead. (A
    // gather is slower: 133 ms against 105 ms on a file of integers.)
    QUOR_AVX2_TARGET static __m256i load_half(const unsigned char *run, const std::uint16_t *offsets,
                                              std::uint32_t lanes) {
        const bool all = (lanes & 0xFU) == 0xFU;
        const auto at = [&](int k) {
            const std::size_t offset = all || (lanes >> k & 1U) != 0 ? offsets[k] : 0;
            return _mm_cvtsi64_si128(static_cast<long long>(load_word(run + offset)));
        };
        return _mm256_setr_m128i(_mm_unpacklo_epi64(at(0), at(1)), _mm_unpacklo_epi64(at(2), at(3)));
    }

    QUOR_AVX2_TARGET static std::uint32_t store_short_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                                              std::uint32_t present, double *slots) {
        const valued_half low = value_half(load_half(run, offsets, present), lane_mask(present));
        const valued_half high = value_half(load_half(run, offsets + 4, present >> 4), lane_mask(present >> 4));
        const auto stored = static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(low.stored)) |
                                                       _mm256_movemask_pd(_mm256_castsi256_pd(high.stored)) << 4);

        // Integers below 10^8, exact in 32 bits and as doubles. Those of a
        // file of integers (no point in any lane) need no division, which
        // is slow.
        const __m256i digits = low_halves(low.digits, high.digits);
        __m256d low_quotient = _mm256_cvtepi32_pd(_mm256_castsi256_si128(digits));
        __m256d high_quotient = _mm256_cvtepi32_pd(_mm256_extracti128_si256(digits, 1));
        const __m256i fractions = low_halves(low.fraction_bits, high.fraction_bits);
        if (!_mm256_testz_si256(fractions, low_halves(low.stored, high.stored))) {
            // 10^0 to 10^7, exact as floats.
            const __m256 powers = _mm256_setr_ps(1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F);
            const __m256 lane_powers = _mm256_permutevar8x32_ps(powers, _mm256_srli_epi32(fractions, 3));
            low_quotient = _mm256_div_pd(low_quotient, _mm256_cvtps_pd(_mm256_castps256_ps128(lane_powers)));
            high_quotient = _mm256_div_pd(high_quotient, _mm256_cvtps_pd(_mm256_extractf128_ps(lane_powers, 1)));
        }
        const __m256d low_bits = _mm256_or_pd(low_quotient, _mm256_castsi256_pd(low.sign_bits));
        const __m256d high_bits = _mm256_or_pd(high_quotient, _mm256_castsi256_pd(high.sign_bits));
        if (stored == 0xFF) {
            _mm256_storeu_pd(slots, low_bits);
            _mm256_storeu_pd(slots + 4, high_bits);
            return 0;
        }
        _mm256_maskstore_pd(slots, low.stored, low_bits);
        _mm256_maskstore_pd(slots + 4, high.stored, high_bits);
        return present & ~stored;
    }

    QUOR_AVX2_TARGET static std::uint32_t store_long_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                                             std::uint32_t present, const std::uint64_t *powers,
                                                             double *slots) {
        return avx2_long::store_long_numbers(run, offsets, present, powers, slots);
    }

    QUOR_AVX2_TARGET static std::uint32_t store_long_number_run(const unsigned char *run, const std::uint16_t *offsets,
                                                                std::uint32_t present, const std::uint64_t *powers,
                                                                double *slots) {
        return avx2_long::store_long_number_run(run, offsets, present, powers, slots);
    }
};

} // namespace quor

#endif
