// SPDX-License-Identifier: MIT
// bzip2 by libbz2. A stream that ends is followed by the next one, as
// bzip2 -d reads them; each stream's CRCs are checked by the library.
#include <bzlib.h>

#include <cstdlib>

#include "stream_decoder.h"

namespace {

using quor::decode_buffers;
using quor::decode_status;

struct bzip2_state {
    bz_stream stream;
    bool open;            // stream is initialised
    bool between_streams; // the last stream ended; the next one starts with the next byte
};

bool start_stream(bzip2_state *state) {
    state->stream = bz_stream{};
    state->open = BZ2_bzDecompressInit(&state->stream, 0, 0) == BZ_OK;
    state->between_streams = false;
    return state->open;
}

void end_stream(bzip2_state *state) {
    if (state->open) {
        BZ2_bzDecompressEnd(&state->stream);
        state->open = false;
    }
}

decode_status step_bzip2(void *opaque, decode_buffers *buffers) {
    auto *state = static_cast<bzip2_state *>(opaque);
    if (state->between_streams) {
        if (buffers->available_in == 0) {
            return buffers->input_ended ? decode_status::ended : decode_status::going;
        }
        end_stream(state);
        if (!start_stream(state)) {
            return decode_status::out_of_memory;
        }
    }
    bz_stream &stream = state->stream;
    // libbz2 takes no const input but only reads it; its counts are 32 bits.
    constexpr std::size_t k_most = 1U << 30;
    const unsigned in_size = static_cast<unsigned>(buffers->available_in < k_most ? buffers->available_in : k_most);
    const unsigned out_size = static_cast<unsigned>(buffers->available_out < k_most ? buffers->available_out : k_most);
    stream.next_in = reinterpret_cast<char *>(const_cast<unsigned char *>(buffers->next_in));
    stream.avail_in = in_size;
    stream.next_out = reinterpret_cast<char *>(buffers->next_out);
    stream.avail_out = out_size;
    const int result = BZ2_bzDecompress(&stream);
    const std::size_t used = in_size - stream.avail_in;
    const std::size_t made = out_size - stream.avail_out;
    buffers->next_in += used;
    buffers->available_in -= used;
    buffers->next_out += made;
    buffers->available_out -= made;
    if (result == BZ_STREAM_END) {
        state->between_streams = true;
        return decode_status::going;
    }
    if (result == BZ_MEM_ERROR) {
        return decode_status::out_of_memory;
    }
    if (result != BZ_OK) {
        return decode_status::corrupt;
    }
    if (buffers->input_ended && buffers->available_in == 0 && used == 0 && made == 0) {
        return decode_status::corrupt; // cut inside a stream
    }
    return decode_status::going;
}

void close_bzip2(void *opaque) {
    auto *state = static_cast<bzip2_state *>(opaque);
    end_stream(state);
    std::free(state);
}

} // namespace

bool quor::open_bzip2_decoder(stream_decoder *decoder) {
    auto *state = static_cast<bzip2_state *>(std::malloc(sizeof(bzip2_state)));
    if (state == nullptr) {
        return false;
    }
    if (!start_stream(state)) {
        std::free(state);
        return false;
    }
    *decoder = stream_decoder{state, step_bzip2, close_bzip2};
    return true;
}
