#include "convert_test_support.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace quor_test {

converted convert_text(std::string_view field, char terminator) {
    const bool ends_itself = !field.empty() && field.back() == '\n';
    // Exactly this size on the heap: one byte more read is a heap overflow.
    std::vector<unsigned char> buffer(field.size() + (ends_itself ? 0 : 1), static_cast<unsigned char>(terminator));
    std::copy(field.begin(), field.end(), buffer.begin());
    double slot = 0;
    std::memcpy(&slot, &k_untouched_bits, sizeof slot);
    const quor::field_conversion result = quor::convert_field(buffer.data(), &slot);
    converted out{result.stored, bits_of(slot), 0};
    out.consumed = static_cast<std::size_t>(result.number_end - buffer.data());

    // The bounded entry, allowed to read the whole buffer, must agree.
    double bounded_slot = 0;
    std::memcpy(&bounded_slot, &k_untouched_bits, sizeof bounded_slot);
    const quor::field_conversion bounded =
        quor::convert_field(buffer.data(), buffer.data() + buffer.size(), &bounded_slot);
    const std::size_t bounded_consumed = static_cast<std::size_t>(bounded.number_end - buffer.data());
    if (bounded.stored != out.stored || bits_of(bounded_slot) != out.bits || bounded_consumed != out.consumed) {
        ADD_FAILURE() << "the bounded conversion of " << field << " differs";
    }
    return out;
}

} // namespace quor_test
