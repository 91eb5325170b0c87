// SPDX-License-Identifier: MIT
// The decoded source with and without its worker: a compressed content
// gives the same bytes, in the same order, ending the same way, whether a
// worker decodes it ahead of the reader or the calling thread decodes it
// (no thread could be started, or the content is short); a reader that
// stops early stops and joins the worker, and the raw source is read by
// one thread at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "decoded_source.h"
#include "support/compressed_text.h"
#include "text/line_reader.h"

namespace {

using quor_test::compression;

// The raw source: compressed bytes in memory, handed out `chunk` at a
// time by whichever thread asks, which it checks asks alone.
struct raw_bytes {
    const std::string *bytes;
    std::size_t at;
    std::size_t chunk;
    std::atomic<int> readers;
    std::atomic<bool> overlapped;
    std::atomic<bool> closed;
    std::atomic<bool> read_after_close;
};

std::ptrdiff_t read_raw(void *context, unsigned char *buffer, std::size_t capacity) {
    auto *raw = static_cast<raw_bytes *>(context);
    if (raw->readers.fetch_add(1) != 0) {
        raw->overlapped = true;
    }
    if (raw->closed) {
        raw->read_after_close = true;
    }
    const std::size_t count = std::min({capacity, raw->chunk, raw->bytes->size() - raw->at});
    std::memcpy(buffer, raw->bytes->data() + raw->at, count);
    raw->at += count;
    raw->readers.fetch_sub(1);
    return static_cast<std::ptrdiff_t>(count);
}

bool no_thread(quor::worker_thread * /*thread*/, quor::thread_work /*work*/, void * /*context*/) { return false; }

// What the reader gets: every byte, then how the content ended.
struct content {
    std::string bytes;
    std::ptrdiff_t ending;
    quor::source_damage damage;
};

content read_all(const std::string &packed, quor::start_thread_function start, std::size_t capacity) {
    raw_bytes raw{&packed, 0, 40000, {0}, {false}, {false}, {false}};
    quor::decoded_source decoded{};
    EXPECT_TRUE(quor::open_decoded_source(quor::byte_source{read_raw, &raw, quor::file_kind::stream}, &decoded, start));
    const quor::byte_source source = quor::decoded_byte_source(&decoded);
    content got{{}, 0, quor::source_damage::none};
    std::string block(capacity, '\0');
    for (;;) {
        const std::ptrdiff_t count =
            source.read(source.context, reinterpret_cast<unsigned char *>(block.data()), capacity);
        if (count <= 0) {
            got.ending = count;
            break;
        }
        got.bytes.append(block.data(), static_cast<std::size_t>(count));
    }
    EXPECT_TRUE(decoded.end_seen);
    EXPECT_EQ(decoded.damage_seen, got.ending < 0);
    got.damage = decoded.damage;
    quor::close_decoded_source(&decoded);
    raw.closed = true;
    EXPECT_FALSE(raw.overlapped) << "the raw source was read by two threads at once";
    return got;
}

// Numbers over many blocks of the ring; `size` bytes.
std::string text_of_size(std::size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) {
        text += std::to_string(line) + " " + std::to_string(line * 37 % 10007) + ".5\n";
    }
    text.resize(size);
    return text;
}

struct ahead_case {
    const char *name;
    std::size_t size;     // of the content
    std::size_t capacity; // the reader's reads
};

// Shorter than the part decoded inline, just past it, and past many
// blocks, in the reader's blocks and in reads that split them.
constexpr ahead_case k_cases[] = {
    {"short", 100000, quor::k_block_size},
    {"just_past_inline", quor::k_inline_content + 1, quor::k_block_size},
    {"many_blocks", 1200000, quor::k_block_size},
    {"many_blocks_odd_reads", 1200000, 1000},
};

class DecodeAhead : public testing::TestWithParam<compression> {};

TEST_P(DecodeAhead, GivesTheBytesOfTheInlineRoad) {
    for (const ahead_case &test : k_cases) {
        const std::string text = text_of_size(test.size);
        const std::string packed = quor_test::compress(GetParam(), text);
        for (const bool threads : {true, false}) {
            const content got = read_all(packed, threads ? quor::start_worker_thread : no_thread, test.capacity);
            const std::string what = std::string(test.name) + (threads ? " on a worker" : " inline");
            EXPECT_TRUE(got.bytes == text) << what;
            EXPECT_EQ(got.ending, 0) << what;
        }
    }
}

// A damaged stream ends where the calling thread's decoding ends it: the
// worker decodes in the same steps as the reader asks for them.
TEST_P(DecodeAhead, EndsAtDamageWhereTheInlineRoadDoes) {
    const std::string packed = quor_test::compress(GetParam(), text_of_size(1200000));
    std::string flipped = packed;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    const struct {
        const char *name;
        std::string bytes;
    } damaged[] = {{"cut", packed.substr(0, packed.size() * 3 / 4)}, {"flipped", flipped}};
    for (const auto &test : damaged) {
        const content inline_road = read_all(test.bytes, no_thread, quor::k_block_size);
        const content ahead = read_all(test.bytes, quor::start_worker_thread, quor::k_block_size);
        EXPECT_EQ(ahead.ending, inline_road.ending) << test.name;
        EXPECT_EQ(ahead.damage, inline_road.damage) << test.name;
        EXPECT_TRUE(ahead.bytes == inline_road.bytes) << test.name;
    }
    // Cut short, every format is damaged (a flipped byte may pass where a
    // stream has no check value).
    EXPECT_EQ(read_all(damaged[0].bytes, quor::start_worker_thread, quor::k_block_size).ending, -1);
}

// A reader that stops early, at every stage of the worker: the close stops
// and joins it (a worker left running reads freed memory under the
// sanitizers, or the raw source after the close).
TEST_P(DecodeAhead, AnEarlyCloseStopsTheWorker) {
    const std::string packed = quor_test::compress(GetParam(), text_of_size(1200000));
    for (const std::size_t taken :
         {std::size_t{0}, quor::k_inline_content, quor::k_inline_content + 300000, std::size_t{900000}}) {
        raw_bytes raw{&packed, 0, 40000, {0}, {false}, {false}, {false}};
        quor::decoded_source decoded{};
        ASSERT_TRUE(quor::open_decoded_source(quor::byte_source{read_raw, &raw, quor::file_kind::stream}, &decoded));
        const quor::byte_source source = quor::decoded_byte_source(&decoded);
        unsigned char block[32768];
        for (std::size_t read = 0; read < taken;) {
            const std::ptrdiff_t count = source.read(source.context, block, sizeof block);
            ASSERT_GT(count, 0);
            read += static_cast<std::size_t>(count);
        }
        quor::close_decoded_source(&decoded);
        raw.closed = true;
        EXPECT_FALSE(decoded.end_seen) << taken;
        EXPECT_FALSE(raw.read_after_close) << taken;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeAhead, testing::ValuesIn(quor_test::k_compressions),
                         [](const testing::TestParamInfo<compression> &format) {
                             return quor_test::compression_name(format.param);
                         });

} // namespace
