// SPDX-License-Identifier: MIT
// The AVX-512 batch kernels (avx512_batch_kernels.h) compiled with BMI1 and
// BMI2 besides, for the inspection: BMI2's bit extraction (PEXT) takes the
// line feeds out of a word's starts and line feeds in their order, and one
// compare with the order of lines of one field count tells whether every
// line of the word has that count, where the portable set counts each
// line's starts.
//
// Not one of the reader's sets (batch_kernel_sets.h): the inspection runs
// it in place of a chosen AVX-512 set where the processor has BMI2 as well
// (every AVX-512 processor made so far has; it is asked nevertheless). The
// processors with AVX2 alone keep the portable count: on some of them
// (AMD's before Zen 3) PEXT takes a loop of microcode.
#ifndef QUOR_ASCII_IMAGE_AVX512_BMI2_BATCH_KERNELS_H
#define QUOR_ASCII_IMAGE_AVX512_BMI2_BATCH_KERNELS_H

#include <immintrin.h>

#include <cstdint>

#include "base/inline_hints.h"
#include "kernel/avx512_batch_kernels.h"
#include "kernel/instruction_set.h"
#include "kernel/processor_features.h"

#if !QUOR_USE_AVX512
#error "avx512_bmi2_batch_kernels.h needs QUOR_USE_AVX512 (kernel/instruction_set.h)"
#endif

namespace quor {

struct avx512_bmi2_batch_kernels : avx512_batch_kernels {
    static constexpr const char *name = "avx512_bmi2_batch_kernels";

    // The AVX2 features include BMI1 and BMI2 (processor_features.h).
    static bool runs_on(const batch_kernel_features &features) { return features.avx512 && features.avx2; }

    // `task::with<avx512_bmi2_batch_kernels>(arguments...)`, compiled for
    // AVX-512 and BMI2.
    template <class task, class... types>
    QUOR_NEVER_INLINE QUOR_AVX512_BMI2_TARGET static bool run(types... arguments) {
        return task::template with<avx512_bmi2_batch_kernels>(arguments...);
    }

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

    QUOR_AVX512_BMI2_TARGET static bool lines_of_fields(std::uint64_t starts, std::uint64_t line_feeds,
                                                        std::uint64_t fields, std::uint64_t pattern,
                                                        std::uint64_t *open) {
        if (pattern == 0) {
            return count_lines_of_fields<avx512_bmi2_batch_kernels>(starts, line_feeds, fields, open);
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
};

} // namespace quor

#endif
