// SPDX-License-Identifier: MIT
// The structure of a stretch of 64 bytes of text as bit masks, bit i
// standing for byte i: what a batch kernel's classify_stretch gives
// (kernel/batch_kernels.h) and the field index reads (text/field_index.h),
// and the few more that the inspection reads (text_masks).
#ifndef QUOR_ASCII_IMAGE_BYTE_MASKS_H
#define QUOR_ASCII_IMAGE_BYTE_MASKS_H

#include <cstddef>
#include <cstdint>

namespace quor {

inline constexpr std::size_t k_stretch_size = 64;

struct byte_masks {
    std::uint64_t delimiters; // ' ' ',' ';' ':'
    std::uint64_t line_feeds;
    std::uint64_t zeros;
};

// The bytes of a stretch that the inspection looks at besides, as a batch
// kernel's classify_text_stretch gives them: where a field may start a
// number, and the bytes a likely mistake is made of.
struct text_masks {
    std::uint64_t digits; // '0' to '9'
    std::uint64_t signs;  // '+' '-'
    std::uint64_t commas;
    std::uint64_t carriage_returns;
    std::uint64_t tabs;
    std::uint64_t spaces;    // ' ': the delimiter that no empty cell is made of
    std::uint64_t points;    // '.'
    std::uint64_t exponents; // 'e' 'E': with the points, where a number's text may go on
};

} // namespace quor

#endif
