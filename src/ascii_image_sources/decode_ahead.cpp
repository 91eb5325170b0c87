// SPDX-License-Identifier: MIT
#include "decode_ahead.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "decoded_source.h"
#include "text/line_reader.h"

namespace quor {

// Three blocks: one the reader copies out, one the worker fills, one ready
// between them to absorb the two threads' uneven pace. Four of the
// reader's blocks (128 KiB) to one keep a handoff rare beside the work on
// it and the ring within a processor's second-level cache.
inline constexpr int k_ahead_blocks = 3;
inline constexpr std::size_t k_ahead_block_size = 4 * k_block_size;

struct decode_ahead {
    decoded_source *source;
    thread_signal signal;
    worker_thread worker;
    // Under the signal's lock. Block n of the content lies in ring slot
    // n % k_ahead_blocks; the worker fills block `made` only while fewer
    // than k_ahead_blocks blocks are made and not taken.
    std::uint64_t made;  // blocks the worker has filled
    std::uint64_t taken; // blocks the reader has used up
    bool last_made;      // block made - 1 ends the content
    bool stopping;       // the reader wants no more
    std::size_t sizes[k_ahead_blocks];
    // The reader's own.
    const unsigned char *next; // unread bytes of block `taken`, while holding
    std::size_t left;
    bool holding;
    bool finished;
    unsigned char blocks[k_ahead_blocks][k_ahead_block_size];
};

} // namespace quor

namespace {

using quor::decode_ahead;
using quor::k_ahead_block_size;
using quor::k_ahead_blocks;

// Waits for a free slot, or for the reader to stop: false then.
bool wait_for_free_slot(decode_ahead *ahead, std::size_t *slot) {
    quor::lock_thread_signal(&ahead->signal);
    while (!ahead->stopping && ahead->made - ahead->taken == k_ahead_blocks) {
        quor::wait_for_thread_signal(&ahead->signal);
    }
    const bool going = !ahead->stopping;
    *slot = static_cast<std::size_t>(ahead->made % k_ahead_blocks);
    quor::unlock_thread_signal(&ahead->signal);
    return going;
}

// The worker: fills block after block until the content ends (or is
// damaged) or the reader stops.
void decode_blocks(void *context) {
    auto *ahead = static_cast<decode_ahead *>(context);
    std::size_t slot = 0;
    while (wait_for_free_slot(ahead, &slot)) {
        unsigned char *const block = ahead->blocks[slot];
        std::size_t size = 0;
        bool last = false;
        // Decoded in the reader's own blocks, as the calling thread decodes
        // them: where a damaged stream ends depends on the room each step
        // has, so the same steps give the same bytes before the damage.
        while (k_ahead_block_size - size >= quor::k_block_size) {
            const std::ptrdiff_t count = quor::decode_content(ahead->source, block + size, quor::k_block_size);
            if (count <= 0) {
                last = true;
                break;
            }
            size += static_cast<std::size_t>(count);
        }
        quor::lock_thread_signal(&ahead->signal);
        ahead->sizes[slot] = size;
        ++ahead->made;
        ahead->last_made = last;
        quor::wake_thread_signal(&ahead->signal);
        quor::unlock_thread_signal(&ahead->signal);
        if (last) {
            return;
        }
    }
}

// Gives back the block the reader used up and takes the next one; false
// when the content has no more.
bool take_next_block(decode_ahead *ahead) {
    quor::lock_thread_signal(&ahead->signal);
    if (ahead->holding) {
        ++ahead->taken;
        ahead->holding = false;
        quor::wake_thread_signal(&ahead->signal);
    }
    while (ahead->made == ahead->taken && !ahead->last_made) {
        quor::wait_for_thread_signal(&ahead->signal);
    }
    const bool more = ahead->made != ahead->taken;
    if (more) {
        const auto slot = static_cast<std::size_t>(ahead->taken % k_ahead_blocks);
        ahead->next = ahead->blocks[slot];
        ahead->left = ahead->sizes[slot];
        ahead->holding = true;
    }
    quor::unlock_thread_signal(&ahead->signal);
    return more;
}

} // namespace

quor::decode_ahead *quor::start_decode_ahead(decoded_source *source, start_thread_function start) {
    auto *ahead = static_cast<decode_ahead *>(std::malloc(sizeof(decode_ahead)));
    if (ahead == nullptr) {
        return nullptr;
    }
    ahead->source = source;
    ahead->made = 0;
    ahead->taken = 0;
    ahead->last_made = false;
    ahead->stopping = false;
    ahead->next = nullptr;
    ahead->left = 0;
    ahead->holding = false;
    ahead->finished = false;
    if (!open_thread_signal(&ahead->signal)) {
        std::free(ahead);
        return nullptr;
    }
    if (!start(&ahead->worker, decode_blocks, ahead)) {
        close_thread_signal(&ahead->signal);
        std::free(ahead);
        return nullptr;
    }
    return ahead;
}

std::ptrdiff_t quor::read_decoded_ahead(decode_ahead *ahead, unsigned char *buffer, std::size_t capacity) {
    while (ahead->left == 0) {
        if (ahead->finished || !take_next_block(ahead)) {
            // The worker has made its last block: what it saw of the
            // source is settled.
            ahead->finished = true;
            return ahead->source->damage == source_damage::none ? 0 : -1;
        }
    }
    const std::size_t count = ahead->left < capacity ? ahead->left : capacity;
    std::memcpy(buffer, ahead->next, count);
    ahead->next += count;
    ahead->left -= count;
    return static_cast<std::ptrdiff_t>(count);
}

void quor::stop_decode_ahead(decode_ahead *ahead) {
    lock_thread_signal(&ahead->signal);
    ahead->stopping = true;
    wake_thread_signal(&ahead->signal);
    unlock_thread_signal(&ahead->signal);
    wait_for_worker_thread(&ahead->worker);
    close_thread_signal(&ahead->signal);
    std::free(ahead);
}
