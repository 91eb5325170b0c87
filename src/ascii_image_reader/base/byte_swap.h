// SPDX-License-Identifier: MIT
// The bytes of a 64-bit word in the other order: one instruction where the
// compiler has the builtin (gcc and clang make a loop of shifts into eight
// steps on some processors, s390x among them).
#ifndef QUOR_ASCII_IMAGE_BYTE_SWAP_H
#define QUOR_ASCII_IMAGE_BYTE_SWAP_H

#include <cstdint>

namespace quor {

constexpr std::uint64_t byte_swap(std::uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(x);
#else
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) {
        swapped = (swapped << 8) | ((x >> (8 * i)) & 0xFFU);
    }
    return swapped;
#endif
}

} // namespace quor

#endif
