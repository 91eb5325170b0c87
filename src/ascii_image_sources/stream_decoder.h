// SPDX-License-Identifier: MIT
// One interface for the four decompressors: each turns the compressed bytes
// it is given into content bytes, as much of both as one step takes, and
// tells whether the content goes on, has ended cleanly or cannot go on.
// Each lives in a file of its own over its library (gzip_decoder.cpp over
// ISA-L's igzip, zstd_decoder.cpp, xz_decoder.cpp over liblzma,
// bzip2_decoder.cpp over libbz2) and reads streams written one after
// another as one content. A build without the libraries has
// missing_decoders.cpp in their place, whose decoders decode nothing.
#ifndef QUOR_ASCII_IMAGE_SOURCES_STREAM_DECODER_H
#define QUOR_ASCII_IMAGE_SOURCES_STREAM_DECODER_H

#include <cstddef>

#include "stream_format.h"

namespace quor {

enum class decode_status {
    going,         // more content may follow: step again, with more input once this is used up
    ended,         // the input is used up and its last stream ended where it should
    corrupt,       // the input is no valid stream, or ended inside one
    out_of_memory, // the decompressor could not take the memory a stream asks for
    unsupported,   // this build has no decompressor for the format (missing_decoders.cpp)
};

// The bytes of one step. A step moves `next_in` and `next_out` past what it
// used and made; `input_ended` says that no input follows what is given.
struct decode_buffers {
    const unsigned char *next_in;
    std::size_t available_in;
    unsigned char *next_out;
    std::size_t available_out;
    bool input_ended;
};

struct stream_decoder {
    void *state;
    decode_status (*step)(void *state, decode_buffers *buffers);
    void (*close)(void *state);
};

bool open_gzip_decoder(stream_decoder *decoder);
bool open_zstd_decoder(stream_decoder *decoder);
bool open_xz_decoder(stream_decoder *decoder);
bool open_bzip2_decoder(stream_decoder *decoder);

} // namespace quor

#endif
