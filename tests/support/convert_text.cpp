// SPDX-License-Identifier: MIT
#include "support/convert_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "number/convert_field.h"
#include "number/nearest_rounding.h"
#include "support/terminated_conversion.h"

namespace quor_test {
namespace {

// More than any fast path of the bounded conversion reads ahead.
constexpr std::size_t k_read_ahead = 128;

// The bounded entry, allowed to read all of `buffer`, gives what the
// unbounded one gave.
// With `in_nearest_rounding`, as a read runs it: inside the read's own
// floating-point state, where short numbers take the processor's exact
// conversion and division.
template <bool in_nearest_rounding = false>
bool converts_alike(const std::vector<unsigned char> &buffer, const converted &expected) {
    double slot = 0;
    std::memcpy(&slot, &k_untouched_bits, sizeof slot);
    const quor::float_environment caller =
        in_nearest_rounding ? quor::enter_nearest_rounding() : quor::float_environment{};
    const quor::field_conversion result =
        quor::convert_field<in_nearest_rounding>(buffer.data(), buffer.data() + buffer.size(), &slot);
    if (in_nearest_rounding) {
        quor::leave_nearest_rounding(caller);
    }
    const auto consumed = static_cast<std::size_t>(result.number_end - buffer.data());
    return result.stored == expected.stored && bits_of(slot) == expected.bits && consumed == expected.consumed;
}

} // namespace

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
    if (!converts_alike(buffer, out)) {
        ADD_FAILURE() << "the bounded conversion of " << field << " differs";
    }

    // And so must the bounded entry allowed to read far beyond the field's
    // end, over bytes that would continue any number: they must not count.
    std::vector<unsigned char> padded(buffer);
    padded.resize(buffer.size() + k_read_ahead, '7');
    if (!converts_alike(padded, out)) {
        ADD_FAILURE() << "the bounded conversion of " << field << " with bytes to read ahead differs";
    }
    if (!converts_alike<true>(padded, out)) {
        ADD_FAILURE() << "the conversion of " << field << " as a read runs it differs";
    }

    // And allowed exactly the room the common number's path asks for, on
    // the heap: a read beyond it is a heap overflow.
    if (buffer.size() < quor::k_field_reach) {
        std::vector<unsigned char> room(quor::k_field_reach, '7');
        std::copy(buffer.begin(), buffer.end(), room.begin());
        if (!converts_alike(room, out) || !converts_alike<true>(room, out)) {
            ADD_FAILURE() << "the conversion of " << field << " in the least room differs";
        }
    }
    return out;
}

} // namespace quor_test
