// SPDX-License-Identifier: MIT
// Bytes in memory as a file read at offsets (the parallel library's
// random_access_file), each read returning at most `most_per_read` bytes
// (0: all it is asked for), so that the line reader of every part meets
// short reads at odd places; and the same bytes as a byte source read
// front to back, for the sequential read the parts are held to.
#ifndef QUOR_TEST_MEMORY_RANGE_H
#define QUOR_TEST_MEMORY_RANGE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_source.h"
#include "platform/file_range.h"

namespace quor_test {

struct memory_range {
    std::string_view bytes;
    std::size_t most_per_read;
    std::size_t position; // of the byte source

    static std::ptrdiff_t read_at(void *context, std::uint64_t offset, unsigned char *buffer, std::size_t capacity) {
        const auto *const range = static_cast<const memory_range *>(context);
        if (offset >= range->bytes.size()) {
            return 0;
        }
        std::size_t count = range->bytes.size() - static_cast<std::size_t>(offset);
        count = count < capacity ? count : capacity;
        count = range->most_per_read != 0 && range->most_per_read < count ? range->most_per_read : count;
        std::memcpy(buffer, range->bytes.data() + offset, count);
        return static_cast<std::ptrdiff_t>(count);
    }

    quor::random_access_file file() { return quor::random_access_file{read_at, this}; }

    quor::byte_source source() {
        position = 0;
        return quor::byte_source{[](void *context, unsigned char *buffer, std::size_t capacity) {
                                     auto *const range = static_cast<memory_range *>(context);
                                     const std::ptrdiff_t count = read_at(context, range->position, buffer, capacity);
                                     range->position += static_cast<std::size_t>(count);
                                     return count;
                                 },
                                 this, quor::file_kind::stream};
    }
};

} // namespace quor_test

#endif
