// SPDX-License-Identifier: MIT
// Where the fields of a run of whole lines start, found for the whole run
// before any of its numbers is valued: the byte masks of its stretches
// (base/byte_masks.h) give, for every byte, whether a field starts there
// and whether it is a line feed. A field starts at a byte that is no
// delimiter right after a delimiter, a line feed or the run's start; a line
// feed after a delimiter (or alone on its line) is a field of its own, one
// that holds no number.
//
// With the starts known, the conversions of one line's fields, and of one
// line and the next, no longer wait for one another: each field's start
// comes from the masks, not from the end of the number before it.
#ifndef QUOR_ASCII_IMAGE_FIELD_INDEX_H
#define QUOR_ASCII_IMAGE_FIELD_INDEX_H

#include <cstddef>
#include <cstdint>

#include "base/byte_masks.h"
#include "base/inline_hints.h"
#include "text/line_reader.h"

namespace quor {

// A run covers at most one line's limit of bytes, as whole_lines_end gives.
inline constexpr std::size_t k_run_stretches = (k_line_limit + k_stretch_size - 1) / k_stretch_size;

struct field_index {
    // Bit i of word w stands for byte 64 * w + i of the run. One word more
    // than the run needs, zero, so that a window of 64 bits can be read from
    // any byte of the run.
    std::uint64_t starts[k_run_stretches + 1];
    std::uint64_t line_feeds[k_run_stretches + 1];
};

// The stretches of a run of `length` bytes, and the bits of its last one
// that belong to the run (the bytes past its end belong to no line).
inline std::size_t stretches_of(std::size_t length) { return (length + k_stretch_size - 1) / k_stretch_size; }

inline std::uint64_t kept_of_last_stretch(std::size_t length) {
    const auto tail = static_cast<unsigned>(length % k_stretch_size);
    return tail == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << tail) - 1;
}

// Bit 63 of `boundary_before` at a run's start: the byte before it ends a
// field or a line (the run's start counts as a line's end).
inline constexpr std::uint64_t k_boundary_before_run = std::uint64_t{1} << 63;

// Enters stretch w, of `masks`, in the index, its bits of `kept` only: a
// field starts at a byte that is no delimiter after one that ends a field
// or a line. *boundary_before becomes the stretch's boundaries, for the
// next one.
QUOR_ALWAYS_INLINE void index_stretch(field_index *index, std::size_t w, const byte_masks &masks, std::uint64_t kept,
                                      std::uint64_t *boundary_before) {
    const std::uint64_t boundaries = masks.delimiters | masks.line_feeds;
    index->starts[w] = ~masks.delimiters & ((boundaries << 1) | (*boundary_before >> 63)) & kept;
    index->line_feeds[w] = masks.line_feeds & kept;
    *boundary_before = boundaries;
}

// The zero word after the run's `stretches`.
inline void end_index(field_index *index, std::size_t stretches) {
    index->starts[stretches] = 0;
    index->line_feeds[stretches] = 0;
}

// Fills `index` for the whole lines [begin, end); the 63 bytes after `end`
// are readable. Returns false when the run holds a zero byte, whose line
// the masks cannot describe (it hides the rest of its line).
//
// `classify` gives a stretch's byte_masks: a batch kernel set's
// classify_stretch (kernel/batch_kernels.h).
template <typename stretch_classifier>
QUOR_ALWAYS_INLINE bool find_field_index(const unsigned char *begin, const unsigned char *end, field_index *index,
                                         stretch_classifier classify) {
    const auto length = static_cast<std::size_t>(end - begin);
    if (length == 0) {
        return false; // no line: nothing to index
    }
    const std::size_t stretches = stretches_of(length);
    const std::uint64_t last_kept = kept_of_last_stretch(length);
    std::uint64_t boundary_before = k_boundary_before_run;
    std::uint64_t zeros = 0;
    for (std::size_t w = 0; w < stretches; ++w) {
        const byte_masks masks = classify(begin + k_stretch_size * w);
        const std::uint64_t kept = w + 1 < stretches ? ~std::uint64_t{0} : last_kept;
        index_stretch(index, w, masks, kept, &boundary_before);
        zeros |= masks.zeros & kept;
    }
    end_index(index, stretches);
    return zeros == 0;
}

// The 64 bits of `words` from bit `position` on.
inline std::uint64_t bits_from(const std::uint64_t *words, std::size_t position) {
    const std::size_t w = position / 64;
    const auto shift = static_cast<unsigned>(position % 64);
    // In two steps, so that a shift of 0 needs no shift by 64. Every word of
    // the run, and the one after it, is written (the analyzer misses it).
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
    return (words[w] >> shift) | ((words[w + 1] << 1) << (63 - shift));
}

} // namespace quor

#endif
