// SPDX-License-Identifier: MIT
#include "exact/exact_decimal.h"

#include <cstdint>

#include "exact/big_integer.h"
#include "exact/exact_rounding.h"
#include "kernel/word_digits.h"

namespace quor {
namespace {

// The digits read into a big integer, 19 at a time.
big_integer read_big_decimal(const unsigned char *p, int count, const unsigned char *end) {
    big_integer value = make_big_integer(0);
    while (count > 0) {
        const int chunk = count < k_short_number_digits ? count : k_short_number_digits;
        const std::uint64_t chunk_value = read_digits(&p, chunk, end);
        // The factor is 10^chunk, to make room for just the digits read: 45 digits go in as 19, 19
        // and 7, the last step multiplying by 10^7. On the first pass the value has no limbs, so
        // the chunk itself becomes the lowest one.
        multiply_add(&value, power_of_ten_up_to_19(chunk), chunk_value);
        count -= chunk;
    }
    return value;
}

} // namespace

std::uint64_t exact_short_decimal_mantissa(std::uint64_t digits, int q, std::uint64_t floor_mantissa,
                                           int unit_exponent) {
    return round_exactly(make_big_integer(digits), q, floor_mantissa, unit_exponent);
}

std::uint64_t exact_long_decimal_mantissa(const unsigned char *first, int count, const unsigned char *end, int q,
                                          std::uint64_t floor_mantissa, int unit_exponent) {
    // The digits count as one integer, the point ignored, so q must already allow for the
    // fraction: 1.25 means count 3 and q -2.
    return round_exactly(read_big_decimal(first, count, end), q, floor_mantissa, unit_exponent);
}

} // namespace quor
