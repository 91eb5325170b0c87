// SPDX-License-Identifier: MIT
// The platform's file layer (platform/file_source.h) over the file that
// serve_memory_file names.
#include "memory_file_source.h"

#include <algorithm>
#include <cstring>

#include "platform/file_source.h"

namespace quor_test {
namespace {

struct served_file {
    memory_file file;
    int piece;            // the piece the next read starts in
    std::size_t position; // within it
    int open_count;
};

served_file g_served{}; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): test-only, one thread

} // namespace

void serve_memory_file(const memory_file &file) {
    g_served.file = file;
    g_served.piece = 0;
    g_served.position = 0;
}

int memory_files_open() { return g_served.open_count; }

} // namespace quor_test

namespace quor {

bool open_file_source(const char *path, file_source *source) {
    quor_test::served_file &served = quor_test::g_served;
    if (served.file.path == nullptr || std::strcmp(path, served.file.path) != 0) {
        return false;
    }
    served.piece = 0;
    served.position = 0;
    ++served.open_count;
    source->handle = 1;
    source->kind = file_kind::stream;
    source->regular = true;
    return true;
}

std::ptrdiff_t read_file_source(file_source * /*source*/, unsigned char *buffer, std::size_t capacity) {
    quor_test::served_file &served = quor_test::g_served;
    // The limit holds for reads that start past the first piece.
    const std::size_t limit = served.piece == 0 ? 0 : served.file.read_limit;
    const std::size_t wanted = limit != 0 && limit < capacity ? limit : capacity;
    std::size_t count = 0;
    while (count < wanted && served.piece < quor_test::memory_file::k_max_pieces) {
        const std::string_view piece = served.file.pieces[served.piece];
        const std::size_t taken = std::min(piece.size() - served.position, wanted - count);
        if (taken > 0) {
            std::memcpy(buffer + count, piece.data() + served.position, taken);
        }
        count += taken;
        served.position += taken;
        if (served.position == piece.size()) {
            ++served.piece;
            served.position = 0;
        }
    }
    return static_cast<std::ptrdiff_t>(count);
}

void close_file_source(file_source *source) {
    --quor_test::g_served.open_count;
    source->handle = -1;
}

} // namespace quor
