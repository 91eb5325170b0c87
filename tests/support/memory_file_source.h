// SPDX-License-Identifier: MIT
// Test support: the platform's file layer served from memory, for the fuzz
// target of the whole call, which would otherwise spend most of its time
// writing, opening and reading a file. Linked only into test programs, with
// the reader's objects built for it (quor_fuzz_reader_in_memory,
// fuzz/CMakeLists.txt); the shipped library keeps the platform's own layer.
//
// One file at a time, for one thread: read_ascii_image opens the path given
// to serve_memory_file and nothing else.
#ifndef QUOR_TESTS_MEMORY_FILE_SOURCE_H
#define QUOR_TESTS_MEMORY_FILE_SOURCE_H

#include <cstddef>
#include <string_view>

namespace quor_test {

struct memory_file {
    const char *path;
    // The file's bytes: the pieces one after another.
    static constexpr int k_max_pieces = 2;
    std::string_view pieces[k_max_pieces];
    // The most bytes one read returns, once the first piece is read (0: as
    // many as asked for).
    std::size_t read_limit;
};

// Serves `file` from now on; its bytes must stay where they are meanwhile.
void serve_memory_file(const memory_file &file);

// Opens of the served file not closed yet.
int memory_files_open();

} // namespace quor_test

#endif
