// SPDX-License-Identifier: MIT
#include "support/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "quor_ascii_image.h"
#include "support/bits.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace quor_test {

// Negation sets the sign bit, so these bits differ from U's although both are NaN. Compare through
// is_untouched, which accepts either; a bytewise comparison needs expectations filled from this
// function.
double untouched() { return -std::numeric_limits<double>::quiet_NaN(); }
bool is_untouched(double value) { return value != value; }

temp_folder::temp_folder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("quor_test_" + std::to_string(seed()));
        std::error_code error;
        // False for a folder that already exists, so another run's folder is never adopted; the
        // next attempt draws a new number.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    std::fputs("cannot create a temporary folder\n", stderr);
    std::abort();
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string temp_folder::write(const std::string &name, const std::string &bytes) const {
    const std::string file = path_ + "/" + name;
    std::FILE *out = std::fopen(file.c_str(), "wb");
    // fclose comes last and is checked because buffered bytes may reach the disk only then.
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(file.c_str());
        std::abort();
    }
    return file;
}

read_result read_image(const std::string &path, std::int32_t fields, std::int32_t lines) {
    read_result result{};
    // A zero or negative count gives no slots; cast unchecked, -1 would become a huge size.
    // Widening before the product keeps it out of 32-bit arithmetic.
    const std::size_t slots = fields > 0 && lines > 0 ? static_cast<std::size_t>(fields) * lines : 0;
    result.values.assign(slots, untouched());
    result.status = read_ascii_image(path.c_str(), fields, 0, 0, lines, 1, result.values.data());
    return result;
}

read_result read_bytes(const std::string &bytes, std::int32_t fields, std::int32_t lines) {
    const temp_folder folder;
    return read_image(folder.write("image.txt", bytes), fields, lines);
}

void expect_values(const std::vector<double> &actual, const std::vector<double> &expected) {
    // Ends this function on a size mismatch, before actual[k] could run past the end.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (is_untouched(expected[k])) {
            EXPECT_TRUE(is_untouched(actual[k])) << "slot " << k << " written: " << actual[k];
        } else {
            EXPECT_EQ(bits_of(actual[k]), bits_of(expected[k]))
                << "slot " << k << ": " << actual[k] << " instead of " << expected[k];
        }
    }
}

int open_descriptor_count() {
#if defined(_WIN32)
    return -1;
#else
    int count = 0;
    // The listing's own descriptor is counted too, so compare counts with each other.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
#endif
}

#if !defined(_WIN32)
void write_all(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may take only part: 4 of 10 bytes leaves done at 4, and the next write offers 6.
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // For a closed pipe, this is reached only if SIGPIPE is ignored or handled; by default the
        // signal ends the process.
        if (count <= 0) {
            return; // the reader has gone: the rest is not wanted
        }
        done += static_cast<std::size_t>(count);
    }
}
#endif

} // namespace quor_test
