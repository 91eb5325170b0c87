// SPDX-License-Identifier: MIT
// The fields of a data line, found by byte class with one table load per
// byte. Delimiters before a field are skipped, so no field is ever empty. A
// field ends at a delimiter or at the line's end: its line feed (the last
// byte of a line in the block) or a zero byte (which follows a line in the
// line buffer, and hides the rest of a line in either place).
//
// The scan is plain pointer steps owned by the caller, so every call, and
// every thread, splits its own lines; it needs no known end of the line.
#ifndef QUOR_ASCII_IMAGE_FIELD_SPLITTER_H
#define QUOR_ASCII_IMAGE_FIELD_SPLITTER_H

#include "base/byte_class.h"

namespace quor {

// The start of the next field, or the byte where the line's fields end.
inline const unsigned char *skip_delimiters(const unsigned char *p) {
    while (has_class(*p, k_delimiter)) {
        ++p;
    }
    return p;
}

// The end of the field whose number text, or whose scan for one, stopped at
// `rest`. Mostly `rest` itself: the number ends at the delimiter.
inline const unsigned char *skip_field_rest(const unsigned char *rest) {
    while (!has_class(*rest, k_delimiter | k_content_end)) {
        ++rest;
    }
    return rest;
}

} // namespace quor

#endif
