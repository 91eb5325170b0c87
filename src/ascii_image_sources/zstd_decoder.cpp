// SPDX-License-Identifier: MIT
// zstd by libzstd's streaming decoder, which reads frames written one after
// another, and skips skippable frames, by itself.
#include <zstd.h>
#include <zstd_errors.h>

#include <cstdlib>

#include "stream_decoder.h"

namespace {

using quor::decode_buffers;
using quor::decode_status;

struct zstd_state {
    ZSTD_DStream *stream;
    bool frame_done; // the last call ended a frame and flushed all of it (or none began)
};

decode_status step_zstd(void *opaque, decode_buffers *buffers) {
    auto *state = static_cast<zstd_state *>(opaque);
    if (buffers->available_in == 0 && buffers->input_ended && state->frame_done) {
        return decode_status::ended;
    }
    ZSTD_inBuffer in{buffers->next_in, buffers->available_in, 0};
    ZSTD_outBuffer out{buffers->next_out, buffers->available_out, 0};
    const std::size_t result = ZSTD_decompressStream(state->stream, &out, &in);
    buffers->next_in += in.pos;
    buffers->available_in -= in.pos;
    buffers->next_out += out.pos;
    buffers->available_out -= out.pos;
    if (ZSTD_isError(result) != 0) {
        return ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation ? decode_status::out_of_memory
                                                                         : decode_status::corrupt;
    }
    state->frame_done = result == 0;
    if (buffers->available_in == 0 && buffers->input_ended && !state->frame_done && out.pos == 0 && in.pos == 0) {
        return decode_status::corrupt; // cut inside a frame
    }
    return decode_status::going;
}

void close_zstd(void *opaque) {
    auto *state = static_cast<zstd_state *>(opaque);
    ZSTD_freeDStream(state->stream);
    std::free(state);
}

} // namespace

bool quor::open_zstd_decoder(stream_decoder *decoder) {
    auto *state = static_cast<zstd_state *>(std::malloc(sizeof(zstd_state)));
    if (state == nullptr) {
        return false;
    }
    state->stream = ZSTD_createDStream();
    state->frame_done = false;
    if (state->stream == nullptr) {
        std::free(state);
        return false;
    }
    *decoder = stream_decoder{state, step_zstd, close_zstd};
    return true;
}
