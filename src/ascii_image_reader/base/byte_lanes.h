// SPDX-License-Identifier: MIT
// A word's bytes as eight lanes, tested all at once: the result of each
// test is the top bit of every lane it holds for (0x80 in that lane), and
// gathered_lane_bits makes those bits a byte, lane 0 in bit 0. The batch
// kernels' portable set, the window kernels and the inspection read their
// words through these.
#ifndef QUOR_ASCII_IMAGE_BYTE_LANES_H
#define QUOR_ASCII_IMAGE_BYTE_LANES_H

#include <cstdint>

namespace quor {

inline constexpr std::uint64_t k_each_lane_one = 0x0101010101010101U;
inline constexpr std::uint64_t k_lane_top_bits = 0x8080808080808080U;

// The lanes of `word` that are zero, exactly: no carry crosses a lane.
constexpr std::uint64_t zero_lanes(std::uint64_t word) {
    constexpr std::uint64_t low_seven = ~k_lane_top_bits;
    return ~(((word & low_seven) + low_seven) | word) & k_lane_top_bits;
}

// The lanes of `word` equal to `byte`, exactly.
constexpr std::uint64_t lanes_equal(std::uint64_t word, unsigned char byte) {
    return zero_lanes(word ^ (k_each_lane_one * byte));
}

// The lowest lane of `word` equal to `byte`, one operation fewer than
// lanes_equal: lanes above it may be set too (a borrow), never a lane
// below it. For a search that wants the first such byte alone.
constexpr std::uint64_t lowest_lanes_equal(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (k_each_lane_one * byte);
    return (x - k_each_lane_one) & ~x & k_lane_top_bits;
}

// Eight lanes' top bits gathered into one byte, lane 0 in bit 0: each
// lane's bit lands in its own place of the product's top byte, with no
// carries.
constexpr std::uint64_t gathered_lane_bits(std::uint64_t top_bits) {
    return ((top_bits >> 7) * 0x0102040810204080U) >> 56;
}

static_assert(lanes_equal(0x2E00312E2E000000U, '.') == 0x8000008080000000U);
static_assert(gathered_lane_bits(0x8000008080000000U) == 0x98);
static_assert(lowest_lanes_equal(0x2C2C000000000000U, ',') == 0x8080000000000000U);

} // namespace quor

#endif
