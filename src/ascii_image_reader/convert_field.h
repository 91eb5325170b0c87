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
// before the field's end (at its line feed when the scan reached it).
field_conversion convert_field(const unsigned char *field, double *slot);

// The same, where every byte from `field` up to `limit` may be read (the
// field's end lies before `limit`): the digits are then read eight at a time
// wherever eight bytes remain before `limit`.
field_conversion convert_field(const unsigned char *field, const unsigned char *limit, double *slot);

} // namespace quor

#endif
