// SPDX-License-Identifier: MIT
// Runs the number conversion on a field the way the reader hands it over:
// in a buffer that ends right after the field's last byte, so that AddressSanitizer
// catches any read beyond the field.
#ifndef QUOR_TEST_CONVERT_TEXT_H
#define QUOR_TEST_CONVERT_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/bits.h"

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

} // namespace quor_test

#endif
