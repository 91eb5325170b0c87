// SPDX-License-Identifier: MIT
// A file read at any offset: the parts of one file are read side by side,
// each from its own offset, through one open handle (a positioned read
// moves no shared file position, so threads never disturb one another).
#ifndef QUOR_ASCII_IMAGE_FILE_RANGE_H
#define QUOR_ASCII_IMAGE_FILE_RANGE_H

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

namespace quor {

// Reads up to `capacity` raw bytes from `offset`. Returns the count, 0 at
// the end of the file, or a negative value when the read failed.
using read_at_function = std::ptrdiff_t (*)(void *context, std::uint64_t offset, unsigned char *buffer,
                                            std::size_t capacity);

struct random_access_file {
    read_at_function read_at;
    void *context;
};

// The bytes [next, end) of a file as the line reader's source. `cut_short`
// tells that the file ended, or a read failed, before `end`: the file
// changed since its parts were found.
struct byte_range {
    const random_access_file *file;
    std::uint64_t next;
    std::uint64_t end;
    bool cut_short;
};

inline byte_source range_byte_source(byte_range *range) {
    return byte_source{[](void *context, unsigned char *buffer, std::size_t capacity) -> std::ptrdiff_t {
                           auto *const r = static_cast<byte_range *>(context);
                           if (r->next >= r->end) {
                               return 0;
                           }
                           const std::uint64_t left = r->end - r->next;
                           const std::size_t wanted = left < capacity ? static_cast<std::size_t>(left) : capacity;
                           const std::ptrdiff_t count = r->file->read_at(r->file->context, r->next, buffer, wanted);
                           if (count <= 0) {
                               r->cut_short = true;
                               return count;
                           }
                           r->next += static_cast<std::uint64_t>(count);
                           return count;
                       },
                       range, file_kind::stream};
}

struct file_source;

// The platform's positioned read and size of an open regular file
// (file_range_posix.cpp, file_range_win32.cpp).
std::ptrdiff_t read_file_at(const file_source *source, std::uint64_t offset, unsigned char *buffer,
                            std::size_t capacity);
bool file_size_of(const file_source *source, std::uint64_t *size);

} // namespace quor

#endif
