// SPDX-License-Identifier: MIT
// POSIX file layer.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_source.h"
#include "platform/file_status_posix.h"

namespace quor {

bool open_file_source(const char *path, file_source *source) {
    int fd = -1;
    do {
        // O_NOCTTY: opening a terminal must not make it the host's controlling terminal.
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (file_status(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    source->handle = fd;
    source->kind = S_ISCHR(info.st_mode) ? file_kind::character_device : file_kind::stream;
    source->regular = S_ISREG(info.st_mode);
    return true;
}

std::ptrdiff_t read_file_source(file_source *source, unsigned char *buffer, std::size_t capacity) {
    const auto fd = static_cast<int>(source->handle);
    if (capacity > SSIZE_MAX) {
        capacity = SSIZE_MAX;
    }
    for (;;) {
        const ssize_t count = ::read(fd, buffer, capacity);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

void close_file_source(file_source *source) {
    // The status of the call never depends on close; POSIX leaves the
    // descriptor closed even when close reports EINTR, so it is not retried.
    ::close(static_cast<int>(source->handle));
    source->handle = -1;
}

} // namespace quor
