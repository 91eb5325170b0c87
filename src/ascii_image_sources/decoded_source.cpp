// SPDX-License-Identifier: MIT
#include "decoded_source.h"

#include <cstdlib>
#include <cstring>

#include "decode_ahead.h"
#include "text/line_reader.h"

namespace {

using quor::decode_status;
using quor::decoded_source;
using quor::source_damage;

// Appends what the raw source yields to the unused input, moved to the
// front first. A failed read ends the raw input, as for a file.
void refill_input(decoded_source *source) {
    const std::size_t unused = source->input_end - source->input_begin;
    std::memmove(source->input, source->input + source->input_begin, unused);
    source->input_begin = 0;
    source->input_end = unused;
    const std::size_t room = quor::k_input_size - unused;
    const std::ptrdiff_t count = room == 0 ? 0 : source->raw.read(source->raw.context, source->input + unused, room);
    if (count <= 0) {
        source->raw_ended = true;
        return;
    }
    source->input_end += static_cast<std::size_t>(count);
}

std::ptrdiff_t read_plain(decoded_source *source, unsigned char *buffer, std::size_t capacity) {
    const std::size_t unused = source->input_end - source->input_begin;
    if (unused > 0) {
        const std::size_t count = unused < capacity ? unused : capacity;
        std::memcpy(buffer, source->input + source->input_begin, count);
        source->input_begin += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    if (source->raw_ended) {
        return 0;
    }
    return source->raw.read(source->raw.context, buffer, capacity);
}

source_damage damage_of(decode_status status) {
    switch (status) {
    case decode_status::out_of_memory:
        return source_damage::out_of_memory;
    case decode_status::unsupported:
        return source_damage::unsupported;
    default:
        return source_damage::corrupt;
    }
}

} // namespace

// Steps the decompressor until it has made some content, its content ended
// or it cannot go on. Input is read only when a step made nothing of what
// it had.
// NOLINTNEXTLINE(readability-non-const-parameter): the decompressor writes `buffer`
std::ptrdiff_t quor::decode_content(decoded_source *source, unsigned char *buffer, std::size_t capacity) {
    if (source->content_ended || source->damage != source_damage::none) {
        return source->damage != source_damage::none ? -1 : 0;
    }
    decode_buffers buffers{source->input + source->input_begin, source->input_end - source->input_begin, buffer,
                           capacity, source->raw_ended};
    int stalls_at_end = 0; // a decompressor may need one more step to see that its input ended
    while (buffers.available_out == capacity) {
        if (buffers.available_in == 0 && !source->raw_ended) {
            refill_input(source);
            buffers.next_in = source->input;
            buffers.available_in = source->input_end;
            buffers.input_ended = source->raw_ended;
        }
        const std::size_t available_before = buffers.available_in;
        const decode_status status = source->decoder.step(source->decoder.state, &buffers);
        source->input_begin = static_cast<std::size_t>(buffers.next_in - source->input);
        if (status == decode_status::ended) {
            source->content_ended = true;
            break;
        }
        if (status != decode_status::going) {
            source->damage = damage_of(status);
            break;
        }
        if (buffers.available_in != available_before || buffers.available_out != capacity) {
            continue;
        }
        if (source->raw_ended) {
            if (++stalls_at_end == 2) {
                source->damage = source_damage::corrupt;
                break;
            }
        } else {
            refill_input(source);
            buffers.next_in = source->input;
            buffers.available_in = source->input_end;
            buffers.input_ended = source->raw_ended;
        }
    }
    const std::size_t made = capacity - buffers.available_out;
    if (made > 0) {
        return static_cast<std::ptrdiff_t>(made);
    }
    return source->damage != source_damage::none ? -1 : 0;
}

namespace {

// Decodes on the calling thread until the content has shown itself long
// enough to pay for a worker, then has the worker decode ahead; where it
// cannot start, the calling thread goes on as before.
std::ptrdiff_t read_compressed(decoded_source *source, unsigned char *buffer, std::size_t capacity) {
    if (source->ahead != nullptr) {
        return quor::read_decoded_ahead(source->ahead, buffer, capacity);
    }
    const std::ptrdiff_t count = quor::decode_content(source, buffer, capacity);
    if (count > 0 && source->start_thread != nullptr) {
        source->inline_content += static_cast<std::size_t>(count);
        if (source->inline_content >= quor::k_inline_content) {
            source->ahead = quor::start_decode_ahead(source, source->start_thread);
            source->start_thread = nullptr;
        }
    }
    return count;
}

std::ptrdiff_t read_decoded(void *context, unsigned char *buffer, std::size_t capacity) {
    auto *source = static_cast<decoded_source *>(context);
    const std::ptrdiff_t count = source->format == quor::stream_format::plain
                                     ? read_plain(source, buffer, capacity)
                                     : read_compressed(source, buffer, capacity);
    if (count <= 0) {
        source->end_seen = true;
        source->damage_seen = source->damage != source_damage::none;
    }
    return count;
}

// Reads until the first bytes tell the format: one read of the raw source
// as the line reader would make it, more only while they begin a
// signature (a terminal hands out a line per read).
quor::stream_format read_signature(decoded_source *source) {
    const std::size_t first_read =
        source->raw.kind == quor::file_kind::character_device ? quor::k_device_read_size : quor::k_block_size;
    const std::ptrdiff_t count = source->raw.read(source->raw.context, source->input, first_read);
    if (count <= 0) {
        source->raw_ended = true;
        return quor::stream_format::plain;
    }
    source->input_end = static_cast<std::size_t>(count);
    for (;;) {
        const quor::format_guess guess = quor::guess_stream_format(source->input, source->input_end, source->raw_ended);
        if (guess.decided) {
            return guess.format;
        }
        refill_input(source);
    }
}

bool open_decoder(quor::stream_format format, quor::stream_decoder *decoder) {
    switch (format) {
    case quor::stream_format::gzip:
        return quor::open_gzip_decoder(decoder);
    case quor::stream_format::zstd:
        return quor::open_zstd_decoder(decoder);
    case quor::stream_format::xz:
        return quor::open_xz_decoder(decoder);
    case quor::stream_format::bzip2:
        return quor::open_bzip2_decoder(decoder);
    case quor::stream_format::plain:
        break;
    }
    return true;
}

} // namespace

bool quor::open_decoded_source(const byte_source &raw, decoded_source *source, start_thread_function start_thread) {
    *source = decoded_source{
        raw, stream_format::plain, stream_decoder{}, nullptr, 0, 0, false, false, source_damage::none, false, false,
        0,   start_thread,         nullptr};
    source->input = static_cast<unsigned char *>(std::malloc(k_input_size));
    if (source->input == nullptr) {
        return false;
    }
    source->format = read_signature(source);
    if (!open_decoder(source->format, &source->decoder)) {
        std::free(source->input);
        return false;
    }
    return true;
}

void quor::close_decoded_source(decoded_source *source) {
    if (source->ahead != nullptr) {
        stop_decode_ahead(source->ahead);
        source->ahead = nullptr;
    }
    if (source->decoder.close != nullptr) {
        source->decoder.close(source->decoder.state);
    }
    std::free(source->input);
}

quor::byte_source quor::decoded_byte_source(decoded_source *source) {
    // The content of a compressed stream is no device's: its 0x1A ends it.
    const file_kind kind = source->format == stream_format::plain ? source->raw.kind : file_kind::stream;
    return byte_source{read_decoded, source, kind};
}
