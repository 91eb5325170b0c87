// SPDX-License-Identifier: MIT
// gzip by ISA-L's igzip, the fastest inflater Debian has (bench/
// compare_inflaters.c): it reads each member's header and trailer itself and
// checks the CRC-32 and length of each. A member that ends is followed by
// the next one, as gzip -d reads them.
#include <isa-l/igzip_lib.h>

#include <cstdlib>

#include "stream_decoder.h"

namespace {

using quor::decode_buffers;
using quor::decode_status;

struct gzip_state {
    inflate_state inflate;
    bool between_members; // the last member ended; the next one starts with the next byte
};

void start_member(gzip_state *state) {
    isal_inflate_reset(&state->inflate);
    state->inflate.crc_flag = ISAL_GZIP;
    state->between_members = false;
}

decode_status step_gzip(void *opaque, decode_buffers *buffers) {
    auto *state = static_cast<gzip_state *>(opaque);
    if (state->between_members) {
        if (buffers->available_in == 0) {
            return buffers->input_ended ? decode_status::ended : decode_status::going;
        }
        start_member(state);
    }
    inflate_state &inflate = state->inflate;
    unsigned char *const out_before = buffers->next_out;
    // ISA-L takes no const input but only reads it.
    inflate.next_in = const_cast<unsigned char *>(buffers->next_in);
    inflate.avail_in = static_cast<std::uint32_t>(buffers->available_in);
    inflate.next_out = buffers->next_out;
    inflate.avail_out = static_cast<std::uint32_t>(buffers->available_out);
    const int result = isal_inflate(&inflate);
    buffers->next_in = inflate.next_in;
    buffers->available_in = inflate.avail_in;
    buffers->next_out = inflate.next_out;
    buffers->available_out = inflate.avail_out;
    if (result < ISAL_DECOMP_OK || result == ISAL_NEED_DICT) {
        // What this step made may end in bytes the damage left unwritten.
        buffers->available_out += static_cast<std::size_t>(buffers->next_out - out_before);
        buffers->next_out = out_before;
        return decode_status::corrupt;
    }
    if (inflate.block_state == ISAL_BLOCK_FINISH) {
        state->between_members = true;
        return decode_status::going;
    }
    // Inside a member: input that ends here cuts it short, unless output
    // is still waiting for room.
    if (buffers->input_ended && buffers->available_in == 0 && buffers->available_out > 0) {
        return decode_status::corrupt;
    }
    return decode_status::going;
}

void close_gzip(void *state) { std::free(state); }

} // namespace

bool quor::open_gzip_decoder(stream_decoder *decoder) {
    // Zeroed: a damaged stream may look back into history not yet written,
    // which then reads as zero bytes, never as memory's leftovers.
    auto *state = static_cast<gzip_state *>(std::calloc(1, sizeof(gzip_state)));
    if (state == nullptr) {
        return false;
    }
    isal_inflate_init(&state->inflate);
    start_member(state);
    *decoder = stream_decoder{state, step_gzip, close_gzip};
    return true;
}
