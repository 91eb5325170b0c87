// SPDX-License-Identifier: MIT
// Masks of the leading lanes of a window of text, which every kernel set
// reads in place of shifts by a variable count.
#ifndef QUOR_ASCII_IMAGE_LANE_MASKS_H
#define QUOR_ASCII_IMAGE_LANE_MASKS_H

#include <cstddef>

namespace quor {

// The window of text, from a number's first byte after the sign, that the
// kernels look at for its digits.
inline constexpr std::size_t k_number_window = 32;

// 32 bytes of ones, then 32 of zeros: the bytes from lanes_below(n) on
// have their first n (0 to 32) set, the lanes below n of a mask of the
// window, read with no product of the row's size.
struct lane_prefix_masks {
    unsigned char byte[2 * k_number_window];
};

constexpr lane_prefix_masks make_lane_prefix_masks() {
    lane_prefix_masks masks{};
    for (std::size_t i = 0; i < k_number_window; ++i) {
        masks.byte[i] = 0xFF;
    }
    return masks;
}

inline constexpr lane_prefix_masks k_lane_prefix_masks = make_lane_prefix_masks();

inline const unsigned char *lanes_below(int count) {
    return k_lane_prefix_masks.byte + static_cast<std::ptrdiff_t>(k_number_window) - count;
}

} // namespace quor

#endif
