// SPDX-License-Identifier: MIT
// xz by liblzma's stream decoder, told to read streams written one after
// another (and the padding between them) as xz -d does.
#include <lzma.h>

#include <cstdint>
#include <cstdlib>

#include "stream_decoder.h"

namespace {

using quor::decode_buffers;
using quor::decode_status;

decode_status step_xz(void *opaque, decode_buffers *buffers) {
    auto *stream = static_cast<lzma_stream *>(opaque);
    stream->next_in = buffers->next_in;
    stream->avail_in = buffers->available_in;
    stream->next_out = buffers->next_out;
    stream->avail_out = buffers->available_out;
    // With concatenated streams only the end of input tells the decoder
    // that the last stream is the last.
    const lzma_ret result = lzma_code(stream, buffers->input_ended ? LZMA_FINISH : LZMA_RUN);
    buffers->next_in = stream->next_in;
    buffers->available_in = stream->avail_in;
    buffers->next_out = stream->next_out;
    buffers->available_out = stream->avail_out;
    switch (result) {
    case LZMA_OK:
        return decode_status::going;
    case LZMA_STREAM_END:
        return decode_status::ended;
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return decode_status::out_of_memory;
    default: // LZMA_BUF_ERROR at the end of input is a stream cut short
        return decode_status::corrupt;
    }
}

void close_xz(void *opaque) {
    auto *stream = static_cast<lzma_stream *>(opaque);
    lzma_end(stream);
    std::free(stream);
}

} // namespace

bool quor::open_xz_decoder(stream_decoder *decoder) {
    auto *stream = static_cast<lzma_stream *>(std::malloc(sizeof(lzma_stream)));
    if (stream == nullptr) {
        return false;
    }
    *stream = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        std::free(stream);
        return false;
    }
    *decoder = stream_decoder{stream, step_xz, close_xz};
    return true;
}
