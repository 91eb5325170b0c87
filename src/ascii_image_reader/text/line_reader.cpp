// SPDX-License-Identifier: MIT
#include "text/line_reader.h"

#include <cstring>

namespace quor {
namespace {

constexpr unsigned char k_end_of_file_byte = 0x1A;

// Reads the next block and applies the 0x1A rule to it. Returns false for an
// end of input; on a character device that end is not final.
bool refill_block(line_reader *reader) {
    reader->next = reader->limit = reader->whole_lines = reader->block;
    if (reader->input_ended) {
        return false;
    }
    const bool device = reader->source.kind == file_kind::character_device;
    const std::ptrdiff_t count =
        reader->source.read(reader->source.context, reader->block, device ? k_device_read_size : k_block_size);
    if (count <= 0) {
        // A failed read, and the end of a disk file or pipe, end the input for
        // good; a device that reports its end (a terminal's end-of-file key)
        // may deliver more on the next read.
        reader->input_ended = count < 0 || !device;
        return false;
    }
    const auto size = static_cast<std::size_t>(count);
    unsigned char *const eof_byte = static_cast<unsigned char *>(std::memchr(reader->block, k_end_of_file_byte, size));
    unsigned char *const limit = eof_byte != nullptr ? eof_byte : reader->block + size;
    std::memset(limit, 0, k_padding);
    reader->limit = limit;
    if (eof_byte == nullptr) {
        return true;
    }
    // On a disk file or a pipe the first 0x1A ends the input for good; on a
    // device it ends only this read, and a read that starts with it is an end
    // of input of its own.
    reader->input_ended = !device;
    reader->ended_by_end_of_file_byte = !device;
    return eof_byte != reader->block;
}

// Copies the line into the line buffer, a run of bytes at a time, reading
// further blocks as needed. Drops a carriage return that a line feed
// follows, also when the two arrive in different reads: the only carriage
// return that can be dropped is the one before the line's line feed, or the
// last byte of a run that a block's end or the line limit cut.
bool copy_line(line_reader *reader, line_view *line) {
    unsigned char *const buffer = reader->line_buffer;
    std::size_t length = 0;
    while (length < k_line_limit) {
        if (reader->next == reader->limit && !refill_block(reader)) {
            if (length == 0) {
                return false;
            }
            break;
        }
        const auto available = static_cast<std::size_t>(reader->limit - reader->next);
        const std::size_t room = k_line_limit - length;
        const std::size_t span = available < room ? available : room;
        const auto *line_feed = static_cast<const unsigned char *>(std::memchr(reader->next, '\n', span));
        const std::size_t copied = line_feed != nullptr ? static_cast<std::size_t>(line_feed - reader->next) + 1 : span;
        std::memcpy(buffer + length, reader->next, copied);
        reader->next += copied;
        length += copied;
        if (line_feed != nullptr) {
            if (length >= 2 && buffer[length - 2] == '\r') {
                buffer[length - 2] = '\n';
                --length;
            }
            break;
        }
        if (buffer[length - 1] == '\r') {
            if (reader->next == reader->limit && !refill_block(reader)) {
                break; // the last byte before an end of input
            }
            if (*reader->next == '\n') {
                buffer[length - 1] = '\n';
                ++reader->next;
                break;
            }
        }
    }
    std::memset(buffer + length, 0, k_padding + 1);
    line->begin = buffer;
    line->end = buffer + length;
    return true;
}

// The last line feed in [begin, end), or nullptr. Lines are mostly short
// next to the span searched, so even the plain scan from the end meets one
// after a few bytes; the C library's memrchr, where there is one, is quick
// over long lines too.
const unsigned char *find_last_line_feed(const unsigned char *begin, const unsigned char *end) {
#if defined(__GLIBC__)
    return static_cast<const unsigned char *>(memrchr(begin, '\n', static_cast<std::size_t>(end - begin)));
#else
    while (end != begin) {
        if (*--end == '\n') {
            return end;
        }
    }
    return nullptr;
#endif
}

} // namespace

void start_line_reader(line_reader *reader, const byte_source &source) {
    reader->source = source;
    reader->next = reader->limit = reader->whole_lines = reader->block;
    reader->input_ended = false;
    reader->ended_by_end_of_file_byte = false;
}

const unsigned char *find_whole_lines(line_reader *reader) {
    // Every line that ends in [next, next + k_line_limit) is whole and short
    // enough: the first starts at next, and each later one starts just after
    // the line feed before it, inside the same span.
    const unsigned char *const start = reader->next;
    const auto available = static_cast<std::size_t>(reader->limit - start);
    const std::size_t span = available < k_line_limit ? available : k_line_limit;
    const unsigned char *const line_feed = find_last_line_feed(start, start + span);
    reader->whole_lines = line_feed != nullptr ? line_feed + 1 : start;
    return reader->whole_lines;
}

bool read_line(line_reader *reader, line_view *line) {
    const unsigned char *const start = reader->next;
    const std::size_t available = static_cast<std::size_t>(reader->limit - start);
    const std::size_t window = available < k_line_limit + 1 ? available : k_line_limit + 1;
    const auto *line_feed = static_cast<const unsigned char *>(std::memchr(start, '\n', window));
    if (line_feed != nullptr) {
        const std::size_t length = static_cast<std::size_t>(line_feed - start) + 1;
        // A carriage return before the line feed stays in place: it is a
        // field byte that no field's value depends on, and dropping it only
        // matters for the line limit, which 4096 raw bytes ending in CR LF
        // still meet.
        if (length <= k_line_limit || line_feed[-1] == '\r') {
            reader->next = line_feed + 1;
            line->begin = start;
            line->end = line_feed + 1;
            return true;
        }
    }
    return copy_line(reader, line);
}

} // namespace quor
