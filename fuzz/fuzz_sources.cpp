// SPDX-License-Identifier: MIT
// Fuzz target for the sources library's decompressing source: the input's
// text compressed in one of the four formats, as one to three streams one
// after another, fed to the reader in raw reads of sizes of the input's
// choice, must read bit for bit as the plain text does; the same
// compressed bytes, cut short or with a byte changed, must give a status
// and no fault, and stop at the damage.
//
// Input layout:
//   byte 0      bits 0-1 the format, bit 2 damage the stream, bits 3-7 the
//               most bytes one raw read returns (times 61, plus 1)
//   byte 1      fields per line (1 to 4) in bits 0-1, streams (1 to 3) in
//               bits 2-3, data lines (1 to 16, times 7) in bits 4-7
//   bytes 2-3   where the text is split into streams, and where the damage
//               lies (a fraction of the compressed size)
//   bytes 4..   the text
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoded_source.h"
#include "quor_ascii_image_sources.h"
#include "read_image.h"
#include "support/compressed_text.h"

namespace {

constexpr std::size_t k_header_size = 4;

struct memory_input {
    const unsigned char *next;
    std::size_t left;
    std::size_t most_per_read;
};

std::ptrdiff_t read_memory(void *context, unsigned char *buffer, std::size_t capacity) {
    auto *input = static_cast<memory_input *>(context);
    const std::size_t count = std::min({input->left, capacity, input->most_per_read});
    std::memcpy(buffer, input->next, count);
    input->next += count;
    input->left -= count;
    return static_cast<std::ptrdiff_t>(count);
}

struct read_outcome {
    std::int32_t status;
    std::vector<double> values;
};

// A NaN no conversion gives: a slot that still holds it was not written.
constexpr std::uint64_t k_canary = 0x7FF4DEADBEEFCAFEULL;

read_outcome read_bytes(const std::string &bytes, std::size_t most_per_read, bool decode, std::int32_t fields,
                        std::int32_t lines) {
    read_outcome outcome{0, std::vector<double>(static_cast<std::size_t>(fields) * lines)};
    for (double &slot : outcome.values) {
        std::memcpy(&slot, &k_canary, sizeof slot);
    }
    memory_input input{reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), most_per_read};
    const quor::byte_source raw{read_memory, &input, quor::file_kind::stream};
    if (!decode) {
        outcome.status =
            quor::read_image_source(raw, fields, 0, 0, lines, 1, outcome.values.data(), quor::k_no_kernel_choice);
        return outcome;
    }
    quor::decoded_source decoded{};
    if (!quor::open_decoded_source(raw, &decoded)) {
        std::abort();
    }
    outcome.status = quor::read_image_source(quor::decoded_byte_source(&decoded), fields, 0, 0, lines, 1,
                                             outcome.values.data(), quor::k_no_kernel_choice);
    if (decoded.damage_seen) {
        outcome.status =
            decoded.damage == quor::source_damage::corrupt ? ASCII_IMAGE_CORRUPT_STREAM : ASCII_IMAGE_OUT_OF_MEMORY;
    }
    quor::close_decoded_source(&decoded);
    return outcome;
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_sources: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < k_header_size) {
        return 0;
    }
    const auto format = static_cast<quor_test::compression>(data[0] & 3);
    const bool damage = (data[0] & 4) != 0;
    const std::size_t most_per_read = static_cast<std::size_t>(data[0] >> 3) * 61 + 1;
    const std::int32_t fields = (data[1] & 3) + 1;
    const int streams = ((data[1] >> 2) & 3) % 3 + 1;
    const std::int32_t lines = (data[1] >> 4) * 7 + 1;
    const std::string text(reinterpret_cast<const char *>(data) + k_header_size, size - k_header_size);

    std::string packed;
    std::size_t from = 0;
    for (int stream = 1; stream <= streams; ++stream) {
        const std::size_t to = stream == streams ? text.size() : std::max(from, text.size() * data[2] / 255 / stream);
        packed += quor_test::compress(format, text.substr(from, to - from));
        from = to;
    }
    const read_outcome plain = read_bytes(text, most_per_read, false, fields, lines);
    if (!damage) {
        const read_outcome decoded = read_bytes(packed, most_per_read, true, fields, lines);
        if (decoded.status != plain.status ||
            std::memcmp(decoded.values.data(), plain.values.data(), plain.values.size() * sizeof(double)) != 0) {
            fail("the compressed text reads otherwise than the plain text");
        }
        return 0;
    }
    // Cut short at, or a byte changed at, a place of the input's choice.
    const std::size_t at = packed.size() * data[3] / 256;
    std::string damaged = packed;
    if ((data[3] & 1) != 0) {
        damaged.resize(at);
    } else {
        damaged[at] = static_cast<char>(damaged[at] ^ (data[2] | 1));
    }
    const read_outcome read = read_bytes(damaged, most_per_read, true, fields, lines);
    if (read.status > ASCII_IMAGE_OK || read.status < ASCII_IMAGE_OUT_OF_MEMORY ||
        read.status == ASCII_IMAGE_OPEN_FAILED || read.status == ASCII_IMAGE_SOURCE_FAILED) {
        fail("a damaged stream gives a status the library has not");
    }
    return 0;
}
