// SPDX-License-Identifier: MIT
#include "spooled_input.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "quor_ascii_image_inspection.h"

namespace quor {
namespace {

// A name of its own in the temporary folder.
std::string temporary_name() {
    std::error_code failed;
    // The error_code overload reports a missing temporary folder without throwing; the name then
    // falls in the current folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "ascii_image_dump-" + std::to_string(tick) + ".spool";
    return ((failed ? std::filesystem::path(".") : folder) / name).string();
}

} // namespace

// Also removes the partial file of a copy that failed midway, as path_ stays set then.
spooled_input::~spooled_input() {
    if (!path_.empty()) {
        std::remove(path_.c_str());
    }
}

bool spooled_input::copy(const char *path, std::string *error) {
    struct stat info {};
    // A character device may never reach an end, so only its copy is cut off at a limit.
    const bool device = stat(path, &info) == 0 && S_ISCHR(info.st_mode);
    std::FILE *const from = std::fopen(path, "rb");
    if (from == nullptr) {
        *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = temporary_name();
    std::FILE *const to = std::fopen(path_.c_str(), "wb");
    if (to == nullptr) {
        *error = "cannot copy " + std::string(path) + " into " + path_ + ": " + std::strerror(errno);
        // Cleared so that the destructor does not remove a file that this object never opened.
        path_.clear();
        std::fclose(from);
        return false;
    }
    // Static to keep 64 KiB off the stack; calls share it, so two copies must not run at once.
    static char buffer[1 << 16];
    std::uint64_t copied = 0;
    bool written = true;
    for (std::size_t got = 0; written && (got = std::fread(buffer, 1, sizeof buffer, from)) != 0;) {
        written = std::fwrite(buffer, 1, got, to) == got;
        copied += got;
        // Tested after a whole chunk, so the copy can pass the limit by less than 64 KiB.
        if (device && copied >= ASCII_IMAGE_INSPECTION_INPUT_LIMIT) {
            break;
        }
    }
    const bool read_failed = std::ferror(from) != 0;
    std::fclose(from);
    // Closing writes out the last buffered bytes and can fail, so it comes first and runs even
    // after a failed write.
    written = std::fclose(to) == 0 && written;
    if (!written || read_failed) {
        *error = "cannot copy " + std::string(path) + " into " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace quor
