// SPDX-License-Identifier: MIT
// Lines of an ASCII image file, read through the text-mode translation.
//
// The file is read in blocks. A line that lies wholly inside a block is used
// in place, without a copy: it ends with its line feed, which bounds every
// scan of its fields. Only a line that crosses a block's end, is cut at the
// line limit, or ends at the end of input is copied, with the translation, into
// the line buffer, where a zero byte follows it.
//
// Data lines take the in-place road without looking for their line feed
// first: the reader finds, once for a run of lines, how far whole lines of at
// most k_line_limit bytes reach (whole_lines_end), and the field scan itself
// then finds each line's end.
#ifndef QUOR_ASCII_IMAGE_LINE_READER_H
#define QUOR_ASCII_IMAGE_LINE_READER_H

#include <cstddef>

#include "base/line_limit.h"
#include "platform/byte_source.h"
#include "platform/file_source.h"

namespace quor {

// The line buffer holds a line of the most bytes (base/line_limit.h) and
// the zero byte that follows it.
inline constexpr std::size_t k_line_buffer_size = k_line_limit + 1;

// Each read of a character device asks for this many bytes: the 0x1A rule of
// a device drops the rest of one such read.
inline constexpr std::size_t k_device_read_size = 4096;

// Each read of a disk file or pipe asks for this many bytes.
inline constexpr std::size_t k_block_size = std::size_t{32} * 1024;

// The padding: zero bytes that follow the translated bytes of the block and
// the zero byte after a copied line. A scan of a field may load a few bytes
// past the field's end (for a wide compare) and still stays within the
// reader's memory, and finds zero bytes there. 64 bytes cover the
// conversion's reach (k_field_reach) at every field, even the block's last
// one (read_ascii_image.cpp checks it).
inline constexpr std::size_t k_padding = 64;

// One line, as the bytes [begin, end). The byte at `end` is a zero byte when
// the line sits in the line buffer, and the next line's first byte when it
// sits in the block; a line that does not end in a line feed always sits in
// the line buffer.
struct line_view {
    const unsigned char *begin;
    const unsigned char *end;
};

struct line_reader {
    byte_source source;
    const unsigned char *next;        // first unread byte of the block
    const unsigned char *limit;       // end of the block's translated bytes
    const unsigned char *whole_lines; // [next, whole_lines): whole lines of at most k_line_limit bytes
    bool input_ended;                 // the end of input is final: read no more
    bool ended_by_end_of_file_byte;   // the input of a disk file or pipe ended at a 0x1A byte
    unsigned char block[k_block_size + k_padding];
    // Holds a line only from read_line until the line is converted: a run
    // of whole lines in the block may use these bytes meanwhile (the
    // indexed reading keeps its field index there, which then costs the
    // call no stack of its own).
    alignas(64) unsigned char line_buffer[k_line_buffer_size + k_padding];
};

void start_line_reader(line_reader *reader, const byte_source &source);

inline void start_line_reader(line_reader *reader, file_source *source) {
    start_line_reader(reader, file_byte_source(source));
}

// The end of the bytes that may be read while the fields of `line` are
// scanned: the end of the padding after the block's translated bytes, or
// after the line in the line buffer.
inline const unsigned char *padded_end(const line_reader *reader, const line_view &line) {
    return line.begin == reader->line_buffer ? line.end + 1 + k_padding : reader->limit + k_padding;
}

// Yields the next line, or false at the end of input.
bool read_line(line_reader *reader, line_view *line);

// Finds how far the run of whole lines that starts at reader->next reaches:
// returns a pointer just past a line feed, with every line in between no
// longer than k_line_limit bytes, or reader->next itself when the next line
// must go through read_line (it crosses the block's end, is too long, or is
// the last line of the input).
const unsigned char *find_whole_lines(line_reader *reader);

inline const unsigned char *whole_lines_end(line_reader *reader) {
    return reader->next < reader->whole_lines ? reader->whole_lines : find_whole_lines(reader);
}

} // namespace quor

#endif
