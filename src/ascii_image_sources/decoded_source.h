// SPDX-License-Identifier: MIT
// A source's content as the line reader's byte source: the raw bytes of a
// file, a buffer or a caller's function, decompressed block by block where
// their first bytes are a compressed stream's signature (stream_format.h),
// passed through as they are where not. The line reader asks for a block;
// only then is as much input read and decompressed as fills it, so memory
// stays the same whatever the content's size. Past its first
// k_inline_content bytes, a compressed content is decoded on a thread of
// its own a few blocks ahead of the reader (decode_ahead.h), where one can
// be started; the reader gets the same bytes either way.
#ifndef QUOR_ASCII_IMAGE_SOURCES_DECODED_SOURCE_H
#define QUOR_ASCII_IMAGE_SOURCES_DECODED_SOURCE_H

#include <cstddef>

#include "platform/byte_source.h"
#include "platform/worker_threads.h"
#include "stream_decoder.h"
#include "stream_format.h"

namespace quor {

// Compressed input read from the raw source at a time.
inline constexpr std::size_t k_input_size = std::size_t{128} * 1024;

// Content decoded on the calling thread before a worker takes over. A
// thread's start and join cost about 25 us, the decompression of 16 KiB;
// a content this long takes some 0.4 ms to decompress, so a thread pays
// from here, and a short read (a few lines, a probe) starts none.
inline constexpr std::size_t k_inline_content = std::size_t{256} * 1024;

struct decode_ahead;

enum class source_damage : unsigned char {
    none,
    corrupt,       // the stream is corrupt or cut short where the reader reached it
    out_of_memory, // the decompressor could not take what a stream asks for
    unsupported,   // this build does not decompress the format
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
    bool end_seen;                      // the line reader was told that the content ended, at its end or at damage
    bool damage_seen;                   // ... at the damage
    std::size_t inline_content;         // content bytes decoded on the calling thread
    start_thread_function start_thread; // null once a worker was started or could not be
    decode_ahead *ahead;                // the worker, once it decodes
};

// Reads the raw source's first bytes and sets up their decompressor; a
// worker to decode ahead is started by `start_thread` (null: never). False
// when no memory is left (nothing to close then).
bool open_decoded_source(const byte_source &raw, decoded_source *source,
                         start_thread_function start_thread = start_worker_thread);

// Stops and waits for the worker, if one was started, then frees all.
void close_decoded_source(decoded_source *source);

// The content; a damaged stream ends it after its last good byte.
byte_source decoded_byte_source(decoded_source *source);

// Decompresses up to `capacity` content bytes of a compressed source on
// the thread that steps its decoder: the count, 0 at the content's end, -1
// at damage (`damage` tells which). For the calling thread and the worker.
std::ptrdiff_t decode_content(decoded_source *source, unsigned char *buffer, std::size_t capacity);

} // namespace quor

#endif
