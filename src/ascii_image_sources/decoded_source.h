// SPDX-License-Identifier: MIT
// A source's content as the line reader's byte source: the raw bytes of a
// file, a buffer or a caller's function, decompressed block by block where
// their first bytes are a compressed stream's signature (stream_format.h),
// passed through as they are where not. The line reader asks for a block;
// only then is as much input read and decompressed as fills it, so memory
// stays the same whatever the content's size.
#ifndef QUOR_ASCII_IMAGE_SOURCES_DECODED_SOURCE_H
#define QUOR_ASCII_IMAGE_SOURCES_DECODED_SOURCE_H

#include <cstddef>

#include "platform/byte_source.h"
#include "stream_decoder.h"
#include "stream_format.h"

namespace quor {

// Compressed input read from the raw source at a time.
inline constexpr std::size_t k_input_size = std::size_t{128} * 1024;

enum class source_damage : unsigned char {
    none,
    corrupt,       // the stream is corrupt or cut short where the reader reached it
    out_of_memory, // the decompressor could not take what a stream asks for
};

struct decoded_source {
    byte_source raw;
    stream_format format;
    stream_decoder decoder;
    unsigned char *input; // k_input_size bytes: [input_begin, input_end) not yet used
    std::size_t input_begin;
    std::size_t input_end;
    bool raw_ended;
    bool content_ended;
    source_damage damage;
    bool damage_seen; // the line reader was told that the content ended at the damage
};

// Reads the raw source's first bytes and sets up their decompressor. False
// when no memory is left (nothing to close then).
bool open_decoded_source(const byte_source &raw, decoded_source *source);

void close_decoded_source(decoded_source *source);

// The content; a damaged stream ends it after its last good byte.
byte_source decoded_byte_source(decoded_source *source);

} // namespace quor

#endif
