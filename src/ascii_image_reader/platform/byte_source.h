// SPDX-License-Identifier: MIT
// Where the line reader's raw bytes come from: a file of the platform's
// file layer (platform/file_source.h), or any other producer of bytes that
// a module beside the reader feeds it from (a buffer, a part of a file, a
// decompressor, a caller's callback). The line reader applies the
// text-mode translation to whatever the source yields, so every source is
// read by the same rules.
#ifndef QUOR_ASCII_IMAGE_BYTE_SOURCE_H
#define QUOR_ASCII_IMAGE_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>

namespace quor {

enum class file_kind : std::uint8_t {
    stream,           // disk file or pipe: 0x1A and a zero-byte read end the input for good
    character_device, // console, terminal, serial line: 0x1A ends only the read it is in
};

// Reads up to `capacity` raw bytes into `buffer`. Returns the count, 0 at
// the end of input, or a negative value when the read failed; a failure
// ends the input for good, as an end of a stream does.
using read_bytes_function = std::ptrdiff_t (*)(void *context, unsigned char *buffer, std::size_t capacity);

struct byte_source {
    read_bytes_function read;
    void *context;
    file_kind kind;
};

} // namespace quor

#endif
