// SPDX-License-Identifier: MIT
#include "open_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quor {

// Retraces the opening of the file with stat and then fopen, and returns the message of the first
// step that fails.
std::string open_failure_reason(const char *path) {
    if (path[0] == '\0') {
        return "the file name is empty";
    }
    struct stat info {};
    if (stat(path, &info) != 0) {
        return std::strerror(errno);
    }
    // Tested before fopen, which on some systems opens a folder for reading without an error.
    if (S_ISDIR(info.st_mode)) {
        return std::strerror(EISDIR);
    }
    std::FILE *const file = std::fopen(path, "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return "it is no file that can be read";
}

} // namespace quor
