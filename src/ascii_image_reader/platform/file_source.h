// SPDX-License-Identifier: MIT
// The platform's file layer, reduced to what the reader needs: open for
// reading, read raw bytes, close. The text-mode translation is not done here;
// it is the line reader's own code, the same on every platform.
#ifndef QUOR_ASCII_IMAGE_FILE_SOURCE_H
#define QUOR_ASCII_IMAGE_FILE_SOURCE_H

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

namespace quor {

struct file_source {
    std::intptr_t handle;
    file_kind kind;
    bool regular; // a regular (disk) file, whose input ends where the file does
};

// Opens `path` (non-null, non-empty) for reading only: never creates it,
// excludes no other reader or writer, is not inherited by child processes.
// Fails on anything that is not a readable file or device, directories included.
bool open_file_source(const char *path, file_source *source);

// Reads up to `capacity` raw bytes. Returns the count, 0 at the end of input,
// or a negative value when the read failed. Interrupted reads are retried.
std::ptrdiff_t read_file_source(file_source *source, unsigned char *buffer, std::size_t capacity);

void close_file_source(file_source *source);

// The open file as the line reader's source of bytes.
inline byte_source file_byte_source(file_source *source) {
    return byte_source{[](void *context, unsigned char *buffer, std::size_t capacity) {
                           return read_file_source(static_cast<file_source *>(context), buffer, capacity);
                       },
                       source, source->kind};
}

} // namespace quor

#endif
