// The numeric field conversion: the decimal number at the start of a field,
// correctly rounded to a double with integer arithmetic only.
#ifndef QUOR_ASCII_IMAGE_CONVERT_FIELD_H
#define QUOR_ASCII_IMAGE_CONVERT_FIELD_H

namespace quor {

struct field_conversion {
    const unsigned char *number_end; // first byte not taken as number text
    bool stored;                     // a value was written to the slot
};

// `field` starts a field of a data line. The field ends at a delimiter, at a
// zero byte, or just after its line feed, which is always its last byte: the
// conversion never reads beyond the first of these, so a field needs no
// terminator of its own and can stay in place in the file's block.
//
// When the field starts with a number, writes the correctly rounded double to
// *slot (once, as the last step). number_end points at the first byte after
// the number text; without a number it points where the scan stopped, at or
// before the field's end (at its line feed when the scan reached it). The
// field splitter goes on from number_end, so it is never past the field's
// end.
//
// Room to read ahead: in every call the reader makes, at least 32 bytes of
// the reader's own memory (k_read_slack, line_reader.h) follow the byte that
// ends the field, so the conversion may load a word that reaches past the
// field's end, say eight bytes at once to test for digits, as long as it
// takes nothing from beyond the end into the number. Those bytes are the
// rest of the line and of the block, or zero bytes. A caller of its own
// (a test) gives the same room.
field_conversion convert_field(const unsigned char *field, double *slot);

} // namespace quor

#endif
