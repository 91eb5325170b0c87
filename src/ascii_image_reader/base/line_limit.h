// SPDX-License-Identifier: MIT
// The longest line of the format, and what follows from it. A longer
// physical line is cut there, and its rest reads as a line of its own.
#ifndef QUOR_ASCII_IMAGE_LINE_LIMIT_H
#define QUOR_ASCII_IMAGE_LINE_LIMIT_H

#include <cstddef>

namespace quor {

inline constexpr std::size_t k_line_limit = 4095;

// A line of at most k_line_limit bytes holds at most this many fields: one
// byte each, and a delimiter between two.
inline constexpr std::size_t k_line_field_limit = (k_line_limit + 1) / 2;

} // namespace quor

#endif
