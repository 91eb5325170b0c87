// SPDX-License-Identifier: MIT
// The batch kernels (batch_kernels.h) by AVX-512 F, BW, DQ, CD and VL:
// a stretch classified with one load and a compare per byte sought; eight
// short numbers gathered from their fields' starts, valued by multiply-adds
// of their digit bytes, converted and divided by their powers of ten in
// eight lanes at once (rounded to nearest by the instruction itself,
// whatever the rounding mode), and stored as eight consecutive slots.
//
// Each function is compiled for these instructions alone by its attribute,
// so the rest of the library keeps the baseline, and runs only where the
// processor has them (batch_kernel_sets.h, processor_features.h).
#ifndef QUOR_ASCII_IMAGE_AVX512_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_AVX512_BATCH_KERNELS_H

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/byte_masks.h"
#include "base/inline_hints.h"
#include "kernel/avx512_lane_bits.h"
#include "kernel/avx512_long_numbers.h"
#include "kernel/batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"

#if !QUOR_USE_AVX512
#error "avx512_batch_kernels.h needs QUOR_USE_AVX512 (kernel/instruction_set.h)"
#endif

// GCC 12's AVX-512 intrinsics start some results from an undefined
// register, which -Wuninitialized reports wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace quor {

struct avx512_batch_kernels : portable_batch_kernels {
    static constexpr const char *name = "avx512_batch_kernels";

    static constexpr bool k_listed_batches = true;

    static bool runs_on(const batch_kernel_features &features) { return features.avx512; }

    // `task::with<avx512_batch_kernels>(arguments...)`, compiled for AVX-512.
    template <class task, class... types> QUOR_NEVER_INLINE QUOR_AVX512_TARGET static bool run(types... arguments) {
        return task::template with<avx512_batch_kernels>(arguments...);
    }

    QUOR_AVX512_TARGET static byte_masks classify_stretch(const unsigned char *p) {
        const __m512i bytes = _mm512_loadu_si512(p);
        // ':' and ';' differ in the lowest bit alone.
        const std::uint64_t delimiters =
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(',')) |
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, _mm512_set1_epi8(1)), _mm512_set1_epi8(';'));
        return byte_masks{delimiters, _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
                          _mm512_testn_epi8_mask(bytes, bytes)};
    }

    // The 32 lines' starts of field j at once: lane i picks entry
    // i * fields + j of the list, from the pair of registers of 32 entries
    // it falls in (a two-register word permute picks among 64).
    QUOR_AVX512_TARGET static __m512i field_starts(const std::uint16_t *starts, __m512i line_firsts, std::size_t pairs,
                                                   std::size_t j) {
        const __m512i picks = _mm512_add_epi16(line_firsts, _mm512_set1_epi16(static_cast<short>(j)));
        __m512i field = _mm512_permutex2var_epi16(_mm512_loadu_si512(starts), picks, _mm512_loadu_si512(starts + 32));
        for (std::size_t pair = 1; pair < pairs; ++pair) {
            const std::uint16_t *const from = starts + 64 * pair;
            const __mmask32 in_pair = _mm512_cmpge_epu16_mask(picks, _mm512_set1_epi16(static_cast<short>(64 * pair)));
            field = _mm512_mask_blend_epi16(
                in_pair, field,
                _mm512_permutex2var_epi16(_mm512_loadu_si512(from), picks, _mm512_loadu_si512(from + 32)));
        }
        return field;
    }

    QUOR_AVX512_TARGET static bool transpose_starts(const std::uint16_t *starts, const std::uint16_t *line_feeds,
                                                    std::size_t fields, std::size_t lines,
                                                    std::uint16_t (*offsets)[k_batch_lines]) {
        const __m512i line_numbers = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                                      15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m512i line_firsts = _mm512_mullo_epi16(line_numbers, _mm512_set1_epi16(static_cast<short>(fields)));
        // The last line's next start, entry lines * fields, is the last read.
        const std::size_t pairs = start_list_reach(lines * fields) / 64;
        for (std::size_t j = 0; j + 1 < fields; ++j) {
            _mm512_storeu_si512(offsets[j], field_starts(starts, line_firsts, pairs, j));
        }
        const __m512i last = field_starts(starts, line_firsts, pairs, fields - 1);
        _mm512_storeu_si512(offsets[fields - 1], last);
        const __m512i next = field_starts(starts, line_firsts, pairs, fields);
        const __m512i line_feed = _mm512_loadu_si512(line_feeds);
        const auto kept = static_cast<__mmask32>((std::uint64_t{1} << lines) - 1);
        const __mmask32 held =
            _mm512_cmple_epu16_mask(last, line_feed) & _mm512_cmplt_epu16_mask(line_feed, next) & kept;
        return held == kept;
    }

    QUOR_AVX512_TARGET static text_masks classify_text_stretch(const unsigned char *p) {
        const __m512i bytes = _mm512_loadu_si512(p);
        return text_masks{
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(10)),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('+')) | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(',')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\t')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('.')),
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('e'))};
    }

    // POPCNT comes with these instructions: the builtin becomes it in
    // every function compiled for them, into which this one is inlined.
    QUOR_ALWAYS_INLINE static int count_bits(std::uint64_t x) { return __builtin_popcountll(x); }

    // BMI2's bit extraction (PEXT), which every AVX-512 set asks of the
    // processor (processor_features.h), takes the line feeds out of a
    // word's starts and line feeds in their order: one compare with the
    // order of lines of one field count tells whether every line of the
    // word has that count, where the portable set counts each line's
    // starts. (The AVX2 set keeps the count: on AMD's processors before
    // Zen 3, PEXT takes a loop of microcode.)
    // A bit at every (fields + 1)-th place from bit 0 on: where the line
    // feeds stand among the events of lines of `fields` fields. 0 where a
    // line of so many fields may fill a word (the lines are counted then).
    static std::uint64_t line_pattern(std::uint64_t fields) {
        if (fields >= 63) {
            return 0;
        }
        const unsigned period = static_cast<unsigned>(fields) + 1;
        std::uint64_t pattern = 1;
        for (unsigned width = period; width < 64; width *= 2) {
            pattern |= pattern << width;
        }
        return pattern;
    }

    QUOR_AVX512_TARGET static bool lines_of_fields(std::uint64_t starts, std::uint64_t line_feeds, std::uint64_t fields,
                                                   std::uint64_t pattern, std::uint64_t *open) {
        if (pattern == 0) {
            return count_lines_of_fields<avx512_batch_kernels>(starts, line_feeds, fields, open);
        }
        // Bit k of `order`: the k-th start or line feed is a line feed.
        const std::uint64_t events = starts | line_feeds;
        const int count = count_bits(events);
        const std::uint64_t order = _pext_u64(line_feeds, events);
        const int last = 63 - __builtin_clzll(order);
        const std::uint64_t before = *open;
        *open = static_cast<std::uint64_t>(count - 1 - last);
        if (before > fields) {
            return false;
        }
        // The first line feed after fields - before starts, then one after
        // each `fields` more, up to the last line feed (the starts after it
        // are the next word's to judge).
        const std::uint64_t up_to_last = (std::uint64_t{2} << last) - 1;
        return order == ((pattern << (fields - before)) & up_to_last);
    }

    // Byte `at` (a byte count per lane) of each lane, 0 where `at` is 8 or more.
    QUOR_AVX512_TARGET static __m512i byte_at(__m512i lanes, __m512i at) {
        return _mm512_and_si512(_mm512_srlv_epi64(lanes, _mm512_slli_epi64(at, 3)), _mm512_set1_epi64(0xFF));
    }

    QUOR_AVX512_TARGET static std::uint32_t store_short_numbers(const unsigned char *run, const std::uint16_t *offsets,
                                                                std::uint32_t present, double *slots) {
        const auto lanes = static_cast<__mmask8>(present);
        const __m256i index = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(offsets)));
        const __m512i text = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), lanes, index, run, 1);

        const __m512i first = _mm512_and_si512(text, _mm512_set1_epi64(0xFF));
        const __mmask8 negative = _mm512_cmpeq_epi64_mask(first, _mm512_set1_epi64('-'));
        const __mmask8 signed_lanes = negative | _mm512_cmpeq_epi64_mask(first, _mm512_set1_epi64('+'));
        const __m512i sign_bytes = _mm512_maskz_mov_epi64(signed_lanes, _mm512_set1_epi64(1));
        // The text after the sign; the bytes shifted in at the top are zeros.
        const __m512i number = _mm512_srlv_epi64(text, _mm512_slli_epi64(sign_bytes, 3));

        const __m512i digit_values = _mm512_sub_epi8(number, _mm512_set1_epi8('0'));
        const __mmask64 digits = _mm512_cmplt_epu8_mask(digit_values, _mm512_set1_epi8(10));
        const __m512i non_digits = _mm512_movm_epi8(~digits);
        // The integer digits end at the first non-digit; a point there
        // starts the fraction, which ends at the first non-digit after it.
        const __m512i integer_end = _mm512_srli_epi64(lowest_bit_index(non_digits), 3);
        const __mmask8 pointed = _mm512_cmpeq_epi64_mask(byte_at(number, integer_end), _mm512_set1_epi64('.'));
        const __m512i after_point = _mm512_sllv_epi64(
            _mm512_set1_epi64(-1), _mm512_slli_epi64(_mm512_add_epi64(integer_end, _mm512_set1_epi64(1)), 3));
        const __m512i fraction_end = _mm512_srli_epi64(lowest_bit_index(_mm512_and_si512(non_digits, after_point)), 3);
        const __m512i end = _mm512_mask_mov_epi64(integer_end, pointed, fraction_end);
        const __m512i count = _mm512_mask_sub_epi64(end, pointed, end, _mm512_set1_epi64(1));
        const __m512i fraction = _mm512_maskz_sub_epi64(pointed, count, integer_end);

        // Stored: a digit at least, the end inside the lane (at byte 7 at
        // the latest, with the sign; a lane of digits has an end of all
        // ones), and no exponent marker there.
        const __mmask8 marked = _mm512_cmpeq_epi64_mask(_mm512_or_si512(byte_at(number, end), _mm512_set1_epi64(0x20)),
                                                        _mm512_set1_epi64('e'));
        const __mmask8 inside = _mm512_cmple_epu64_mask(_mm512_add_epi64(end, sign_bytes), _mm512_set1_epi64(7));
        const __mmask8 stored =
            lanes & inside & static_cast<__mmask8>(~marked) & _mm512_cmpgt_epi64_mask(count, _mm512_setzero_si512());

        // The digits with the point taken out (from the point on, each byte
        // is the one after it: a ? c : b), moved to the lane's top: the
        // last digit in byte 7, zeros before the first.
        const __m512i from_point = _mm512_sllv_epi64(_mm512_set1_epi64(-1), _mm512_slli_epi64(integer_end, 3));
        const __m512i joined =
            _mm512_ternarylogic_epi64(from_point, digit_values, _mm512_srli_epi64(digit_values, 8), 0xAC);
        const __m512i without_point = _mm512_mask_mov_epi64(digit_values, pointed, joined);
        const __m512i placed =
            _mm512_sllv_epi64(without_point, _mm512_slli_epi64(_mm512_sub_epi64(_mm512_set1_epi64(8), count), 3));
        // Pairs, quadruples, then the two quadruples of each lane.
        const __m512i pairs = _mm512_maddubs_epi16(placed, _mm512_set1_epi16(0x010A));
        const __m512i quads = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
        const __m512i value =
            _mm512_add_epi64(_mm512_mul_epu32(quads, _mm512_set1_epi64(10000)), _mm512_srli_epi64(quads, 32));

        // Integers (no point in any lane, as on a file of integers) are
        // converted exactly and need no division, which is slow.
        const __m512d digits_value = _mm512_cvtepi64_pd(value);
        __m512d quotient = digits_value;
        if ((pointed & stored) != 0) {
            const __m512d powers = _mm512_setr_pd(1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7);
            quotient = _mm512_div_round_pd(digits_value, _mm512_permutexvar_pd(fraction, powers),
                                           _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        }
        const __m512i magnitude = _mm512_castpd_si512(quotient);
        const __m512i bits = _mm512_mask_or_epi64(magnitude, negative, magnitude,
                                                  _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ULL)));
        // A store under a mask is slow on some processors (AMD's Zen 4
        // among them); eight lanes all stored, the common case, need none.
        if (stored == 0xFF) {
            _mm512_storeu_si512(slots, bits);
            return 0;
        }
        _mm512_mask_storeu_epi64(slots, stored, bits);
        return present & ~static_cast<std::uint32_t>(stored);
    }
};

// The AVX-512 set with VBMI besides, whose byte permutes value long numbers
// eight at a time too (avx512_long_numbers.h); chosen before the plain
// AVX-512 set where the processor has them.
struct avx512_vbmi_batch_kernels : avx512_batch_kernels {
    static constexpr const char *name = "avx512_vbmi_batch_kernels";
    static constexpr bool k_long_numbers = true;

    static bool runs_on(const batch_kernel_features &features) { return features.avx512_vbmi; }

    // `task::with<avx512_vbmi_batch_kernels>(arguments...)`, compiled for
    // AVX-512 with VBMI.
    template <class task, class... types>
    QUOR_NEVER_INLINE QUOR_AVX512_VBMI_TARGET static bool run(types... arguments) {
        return task::template with<avx512_vbmi_batch_kernels>(arguments...);
    }

    // The set bits' places picked by a compress of the bytes 0 to 63 (in
    // its register form: the form that stores is far slower on some
    // processors, AMD's Zen 4 among them), widened to 16 bits.
    QUOR_AVX512_VBMI_TARGET static std::size_t list_bits(std::uint64_t bits, std::uint16_t base, std::uint16_t *list) {
        const __m512i places =
            _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                            40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                            17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m512i picked = _mm512_maskz_compress_epi8(bits, places);
        const __m512i bases = _mm512_set1_epi16(static_cast<short>(base));
        _mm512_storeu_si512(list, _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(picked)), bases));
        const auto count = static_cast<std::size_t>(std::popcount(bits));
        if (count > 32) {
            _mm512_storeu_si512(list + 32,
                                _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(picked, 1)), bases));
        }
        return count;
    }

    QUOR_AVX512_VBMI_TARGET static std::uint32_t store_long_numbers(const unsigned char *run,
                                                                    const std::uint16_t *offsets, std::uint32_t present,
                                                                    const std::uint64_t *powers, double *slots) {
        return avx512_long::store_long_numbers(run, offsets, present, powers, slots);
    }

    QUOR_AVX512_VBMI_TARGET static std::uint32_t store_long_number_run(const unsigned char *run,
                                                                       const std::uint16_t *offsets,
                                                                       std::uint32_t present,
                                                                       const std::uint64_t *powers, double *slots) {
        return avx512_long::store_long_number_eights<k_long_number_run_eights>(run, offsets, present, powers, slots);
    }
};

} // namespace quor

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
