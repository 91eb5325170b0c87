// SPDX-License-Identifier: MIT
// Byte classes of the ASCII image format, as one table built at compile time.
//
// The field splitter and the number conversion each test a byte with one
// load and a mask instead of a chain of comparisons.
#ifndef QUOR_ASCII_IMAGE_BYTE_CLASS_H
#define QUOR_ASCII_IMAGE_BYTE_CLASS_H

#include <cstdint>

namespace quor {

enum byte_class_bit : std::uint8_t {
    k_delimiter = 1U << 0,     // ' ' ',' ';' ':' separate fields
    k_content_end = 1U << 1,   // '\0' and '\n': nothing of the line follows them
    k_white_space = 1U << 2,   // 0x09-0x0D and ' ', skipped before a number
    k_header_marker = 1U << 3, // '*' '#' mark a header line
    // White space that a field can hold before its number: TAB VT FF CR. The
    // line feed is white space too, but it ends the field; the space is a
    // delimiter.
    k_space_in_field = 1U << 4,
};

struct byte_class_table {
    std::uint8_t bits[256];
};

constexpr byte_class_table make_byte_class_table() {
    byte_class_table table{};
    for (const char *c = " ,;:"; *c != 0; ++c) {
        table.bits[static_cast<unsigned char>(*c)] |= k_delimiter;
    }
    table.bits[0] |= k_content_end;
    table.bits[static_cast<unsigned char>('\n')] |= k_content_end;
    for (const char *c = "\t\n\v\f\r "; *c != 0; ++c) {
        table.bits[static_cast<unsigned char>(*c)] |= k_white_space;
    }
    for (const char *c = "\t\v\f\r"; *c != 0; ++c) {
        table.bits[static_cast<unsigned char>(*c)] |= k_space_in_field;
    }
    table.bits[static_cast<unsigned char>('*')] |= k_header_marker;
    table.bits[static_cast<unsigned char>('#')] |= k_header_marker;
    return table;
}

inline constexpr byte_class_table k_byte_classes = make_byte_class_table();

constexpr bool has_class(unsigned char c, std::uint8_t bits) { return (k_byte_classes.bits[c] & bits) != 0; }

// '0' to '9', with one subtraction and one comparison: every other byte
// wraps to 10 or more.
constexpr bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

} // namespace quor

#endif
