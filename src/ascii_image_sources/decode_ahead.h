// SPDX-License-Identifier: MIT
// A compressed content decoded on a thread of its own, a few blocks ahead
// of the line reader: the worker fills a ring of blocks, allocated once,
// while the reader copies out the block before, so that decompression and
// reading overlap. The bytes, their order and where they end are exactly
// those the decoder yields on the calling thread.
#ifndef QUOR_ASCII_IMAGE_SOURCES_DECODE_AHEAD_H
#define QUOR_ASCII_IMAGE_SOURCES_DECODE_AHEAD_H

#include <cstddef>

#include "platform/worker_threads.h"

namespace quor {

struct decoded_source;
struct decode_ahead;

// Hands `source`'s decoder and raw source to a worker started by `start`:
// from now on only the worker steps the one and reads the other, until
// stop_decode_ahead() has returned. Null, with nothing started and the
// source untouched, when there is no memory or no thread for it.
decode_ahead *start_decode_ahead(decoded_source *source, start_thread_function start);

// The next content bytes, up to `capacity`, as decode_content() would
// give them; at the end, what it gave there (0, or -1 at damage: the
// source's damage then tells which).
std::ptrdiff_t read_decoded_ahead(decode_ahead *ahead, unsigned char *buffer, std::size_t capacity);

// Stops the worker after the block it is on (a caller's read function it
// is in returns first), waits for it and frees the ring.
void stop_decode_ahead(decode_ahead *ahead);

} // namespace quor

#endif
