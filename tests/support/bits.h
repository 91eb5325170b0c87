// SPDX-License-Identifier: MIT
// A double's bits and back, so that tests compare values bit for bit (-0 and
// +0 differ, and so do NaN payloads).
#ifndef QUOR_TEST_BITS_H
#define QUOR_TEST_BITS_H

#include <cstdint>
#include <cstring>

namespace quor_test {

inline std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double double_from_bits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace quor_test

#endif
