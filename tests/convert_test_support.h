// SPDX-License-Identifier: MIT
// Runs the number conversion on a field the way the reader hands it over:
// in a buffer that ends right after the field's last byte, so that AddressSanitizer
// catches any read beyond the field.
#ifndef QUOR_ASCII_IMAGE_TESTS_CONVERT_TEST_SUPPORT_H
#define QUOR_ASCII_IMAGE_TESTS_CONVERT_TEST_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number/convert_field.h"

namespace quor_test {

// A NaN that the conversion never stores: it marks an untouched slot.
inline constexpr std::uint64_t k_untouched_bits = 0x7FF8DEADBEEF0001U;

struct converted {
    bool stored;
    std::uint64_t bits;   // the slot afterwards
    std::size_t consumed; // number_end - field
};

// `field` is converted followed by `terminator`, the byte that ends it in the
// reader's buffer ('\n' ends it as its own last byte).
converted convert_text(std::string_view field, char terminator = ' ');

inline std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace quor_test

#endif
