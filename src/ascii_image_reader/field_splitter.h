// The field splitter: yields the fields of one data line in order. Its
// position is a plain value owned by the caller, so every call, and every
// thread, splits its own lines.
//
// The line needs no known end: a line in the line buffer is followed by a
// zero byte, and one in the block ends in its line feed, which the splitter
// recognises as the end of the line's last field. So the splitter also finds
// where a line in the block ends (line_end).
#ifndef QUOR_ASCII_IMAGE_FIELD_SPLITTER_H
#define QUOR_ASCII_IMAGE_FIELD_SPLITTER_H

#include "byte_class.h"

namespace quor {

// Where the splitter stands once it has passed the line feed: a zero byte, so
// that every later request finds no field. Constant data, shared by nobody's
// state.
inline constexpr unsigned char k_no_field_left = 0;

struct field_splitter {
    const unsigned char *position;
    const unsigned char *line_end; // just past the line feed once it was passed, else nullptr
};

inline field_splitter start_field_splitter(const unsigned char *line_begin) {
    return field_splitter{line_begin, nullptr};
}

// Returns the start of the next field, or nullptr when no field is left.
// Delimiters before a field are skipped, so no field is ever empty.
inline const unsigned char *next_field(field_splitter *splitter) {
    const unsigned char *p = splitter->position;
    while (has_class(*p, k_delimiter)) {
        ++p;
    }
    splitter->position = p;
    return *p == 0 ? nullptr : p;
}

// Moves past the current field, of which the bytes before `rest` were
// already consumed. Its line feed, when it has one, is its last byte and ends
// the line. The rest is mostly empty: the number ends at the delimiter.
inline void finish_field(field_splitter *splitter, const unsigned char *rest) {
    while (!has_class(*rest, k_delimiter | k_content_end)) {
        ++rest;
    }
    if (*rest == '\n') {
        splitter->line_end = rest + 1;
        splitter->position = &k_no_field_left;
    } else {
        splitter->position = rest;
    }
}

} // namespace quor

#endif
