// SPDX-License-Identifier: MIT
#include "image_input.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Standard input as a file the platform opens, with the device's own
// rules for a terminal. Windows has no such name: "-" stays a file name.
#if defined(_WIN32)
constexpr const char *k_standard_input = nullptr;
#else
constexpr const char *k_standard_input = "/dev/stdin";
#endif

// Whether the file's first bytes are a compressed stream's signature.
bool is_compressed(const char *path, const quor::loaded_sources &sources) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char first[ASCII_IMAGE_SIGNATURE_SIZE];
    const std::size_t size = std::fread(first, 1, sizeof first, file);
    std::fclose(file);
    return sources.content_format(first, size) != ASCII_IMAGE_PLAIN_TEXT;
}

} // namespace

namespace quor {

image_input choose_image_input(const char *operand) {
    const bool standard_input = k_standard_input != nullptr && std::strcmp(operand, "-") == 0;
    return image_input{standard_input ? k_standard_input : operand, standard_input};
}

bool input_size_bounds_lines(const image_input &input, const loaded_sources &sources, std::int64_t *size) {
    struct stat info {};
    if (input.standard_input || stat(input.path, &info) != 0 || !S_ISREG(info.st_mode) ||
        (sources.present() && is_compressed(input.path, sources))) {
        return false;
    }
    *size = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::int32_t read_image_input(const image_input &input, const loaded_library &library, const loaded_sources &sources,
                              const std::int32_t counts[5], double *values) {
    const auto read = sources.present() ? sources.read_file : library.read_image();
    return read(input.path, counts[0], counts[1], counts[2], counts[3], counts[4], values);
}

std::int32_t inspect_image_input(const image_input &input, const loaded_sources &sources,
                                 ascii_image_inspection *inspection) {
    return sources.present() ? sources.inspect_file(input.path, inspection)
                             : inspect_ascii_image(input.path, inspection);
}

std::int32_t locate_image_input_failure(const image_input &input, const loaded_sources &sources,
                                        std::int64_t fields_per_line, std::int64_t data_line_count,
                                        ascii_image_failure *failure) {
    // Only a regular file is opened again to find the line at fault: a
    // FIFO's writer is gone, and a second open would wait for it for ever.
    struct stat info {};
    if (input.standard_input || stat(input.path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    return sources.present() ? sources.locate_failure_file(input.path, fields_per_line, data_line_count, failure)
                             : locate_ascii_image_failure(input.path, fields_per_line, data_line_count, failure);
}

} // namespace quor
