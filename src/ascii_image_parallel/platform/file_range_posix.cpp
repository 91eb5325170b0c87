// SPDX-License-Identifier: MIT
// POSIX positioned reads.
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_range.h"
#include "platform/file_source.h"
#include "platform/file_status_posix.h"

namespace quor {

std::ptrdiff_t read_file_at(const file_source *source, std::uint64_t offset, unsigned char *buffer,
                            std::size_t capacity) {
    const auto fd = static_cast<int>(source->handle);
    // POSIX leaves a larger request implementation-defined, and the count must fit the signed
    // result.
    if (capacity > SSIZE_MAX) {
        capacity = SSIZE_MAX;
    }
    // Such an offset would turn negative as a 64-bit off_t and make pread fail; it counts as the
    // end of the file instead.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return 0;
    }
    for (;;) {
        const ssize_t count = ::pread(fd, buffer, capacity, static_cast<off_t>(offset));
        // A signal before any byte was read gives EINTR, and the same read is repeated; a short
        // count is returned as it is.
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

bool file_size_of(const file_source *source, std::uint64_t *size) {
    struct stat info {};
    if (file_status(static_cast<int>(source->handle), &info) != 0 || info.st_size < 0) {
        return false;
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

} // namespace quor
