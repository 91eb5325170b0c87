// SPDX-License-Identifier: MIT
// Fuzzes the number conversion: any bytes, cut into a field as the reader
// hands it over, must convert to exactly what strtod (C locale) makes of the
// field's number text, with number_end right after that text.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "number/convert_field.h"
#include "support/terminated_conversion.h"

namespace {

constexpr std::size_t k_number_text_limit = 349;

bool ends_field(unsigned char c) { return c == ' ' || c == ',' || c == ';' || c == ':' || c == 0 || c == '\n'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The number text of the field by the format's rules, written plainly: what
// strtod is to read. `end` gets the offset just after the text as taken,
// a trailing bare exponent marker and sign included.
struct reference {
    std::string text; // sign included, bare exponent marker dropped
    std::size_t end;
    bool has_digits;
};

reference reference_scan(const std::vector<unsigned char> &field) {
    std::size_t i = 0;
    while (field[i] == '\t' || field[i] == '\v' || field[i] == '\f' || field[i] == '\r') {
        ++i;
    }
    reference r{"", i, false};
    if (field[i] == '-' || field[i] == '+') {
        r.text.push_back(static_cast<char>(field[i]));
        ++i;
    }
    std::string number; // at most 349 characters
    std::size_t digits = 0;
    auto room = [&number] { return number.size() < k_number_text_limit; };
    for (; room() && is_digit(field[i]); ++i, ++digits) {
        number.push_back(static_cast<char>(field[i]));
    }
    if (room() && field[i] == '.') {
        number.push_back('.');
        for (++i; room() && is_digit(field[i]); ++i, ++digits) {
            number.push_back(static_cast<char>(field[i]));
        }
    }
    r.has_digits = digits > 0;
    if (r.has_digits && room() && (field[i] == 'e' || field[i] == 'E')) {
        std::string exponent(1, 'e');
        ++i;
        if (number.size() + exponent.size() < k_number_text_limit && (field[i] == '+' || field[i] == '-')) {
            exponent.push_back(static_cast<char>(field[i]));
            ++i;
        }
        bool exponent_digits = false;
        for (; number.size() + exponent.size() < k_number_text_limit && is_digit(field[i]); ++i) {
            exponent.push_back(static_cast<char>(field[i]));
            exponent_digits = true;
        }
        if (exponent_digits) {
            number += exponent;
        }
    }
    r.text += number;
    r.end = i;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The field: the bytes up to the first delimiter, zero byte or line
    // feed, a line feed kept as its last byte; any other end is supplied.
    std::size_t length = 0;
    while (length < size && !ends_field(data[length])) {
        ++length;
    }
    const bool has_line_feed = length < size && data[length] == '\n';
    const unsigned char terminator = length < size ? data[length] : ' ';
    std::vector<unsigned char> field(data, data + length);
    field.push_back(has_line_feed ? '\n' : terminator);

    const std::uint64_t untouched = 0x7FF8DEADBEEF0001U;
    double slot = 0;
    std::memcpy(&slot, &untouched, sizeof slot);
    const quor::field_conversion result = quor::convert_field(field.data(), &slot);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &slot, sizeof bits);

    // The bounded entry, free to read the whole field, must agree exactly.
    double bounded_slot = 0;
    std::memcpy(&bounded_slot, &untouched, sizeof bounded_slot);
    const quor::field_conversion bounded =
        quor::convert_field(field.data(), field.data() + field.size(), &bounded_slot);
    if (bounded.stored != result.stored || bounded.number_end != result.number_end ||
        std::memcmp(&bounded_slot, &slot, sizeof slot) != 0) {
        std::fprintf(stderr, "the bounded conversion differs\n");
        std::abort();
    }
    // And so must the bounded entry free to read well beyond the field's
    // end, as it does within a block: the rest of the input, then digits.
    std::vector<unsigned char> ahead(field);
    if (length + 1 < size) {
        ahead.insert(ahead.end(), data + length + 1, data + size);
    }
    ahead.resize(ahead.size() + 128, '9');
    std::memcpy(&bounded_slot, &untouched, sizeof bounded_slot);
    const quor::field_conversion read_ahead =
        quor::convert_field(ahead.data(), ahead.data() + ahead.size(), &bounded_slot);
    if (read_ahead.stored != result.stored ||
        read_ahead.number_end - ahead.data() != result.number_end - field.data() ||
        std::memcmp(&bounded_slot, &slot, sizeof slot) != 0) {
        std::fprintf(stderr, "the bounded conversion reading ahead differs\n");
        std::abort();
    }
    // And so must the form a read runs, in the read's own rounding.
    std::memcpy(&bounded_slot, &untouched, sizeof bounded_slot);
    const quor::float_environment caller = quor::enter_nearest_rounding();
    const quor::field_conversion in_read =
        quor::convert_field<true>(ahead.data(), ahead.data() + ahead.size(), &bounded_slot);
    quor::leave_nearest_rounding(caller);
    if (in_read.stored != result.stored || in_read.number_end - ahead.data() != result.number_end - field.data() ||
        std::memcmp(&bounded_slot, &slot, sizeof slot) != 0) {
        std::fprintf(stderr, "the conversion as a read runs it differs\n");
        std::abort();
    }

    const reference expected = reference_scan(field);
    if (!expected.has_digits) {
        if (result.stored || bits != untouched || result.number_end > field.data() + length) {
            std::fprintf(stderr, "stored a value for a field without digits\n");
            std::abort();
        }
        return 0;
    }
    const double wanted = std::strtod(expected.text.c_str(), nullptr);
    std::uint64_t wanted_bits = 0;
    std::memcpy(&wanted_bits, &wanted, sizeof wanted_bits);
    if (!result.stored || bits != wanted_bits) {
        std::fprintf(stderr, "%s: got %016llx, strtod %016llx\n", expected.text.c_str(),
                     static_cast<unsigned long long>(bits), static_cast<unsigned long long>(wanted_bits));
        std::abort();
    }
    if (result.number_end != field.data() + expected.end) {
        std::fprintf(stderr, "%s: number_end at %td, want %zu\n", expected.text.c_str(),
                     result.number_end - field.data(), expected.end);
        std::abort();
    }
    return 0;
}
