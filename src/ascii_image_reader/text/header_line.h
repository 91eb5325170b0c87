// SPDX-License-Identifier: MIT
// The header test: a line before the first data line is a header line when
// its content (the bytes before any zero byte) holds '*' or '#'.
#ifndef QUOR_ASCII_IMAGE_HEADER_LINE_H
#define QUOR_ASCII_IMAGE_HEADER_LINE_H

#include "base/byte_class.h"
#include "text/line_reader.h"

namespace quor {

inline bool is_header_line(const line_view &line) {
    for (const unsigned char *p = line.begin; p != line.end && *p != 0; ++p) {
        if (has_class(*p, k_header_marker)) {
            return true;
        }
    }
    return false;
}

} // namespace quor

#endif
