// SPDX-License-Identifier: MIT
// Runs a fuzz target's check over files, without libFuzzer: every argument is
// a file, or a folder whose files (at any depth) are run in name order. This
// is how the seed corpus and every input that once found a fault run as a
// plain test in every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

std::vector<std::filesystem::path> input_files(const std::filesystem::path &argument) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argument)) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(argument)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(argument);
    }
    return files;
}

bool run_file(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that reading past it is caught
    // by AddressSanitizer as it would be under libFuzzer.
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    std::size_t count = 0;
    bool ok = true;
    for (int k = 1; k < argc; ++k) {
        if (!std::filesystem::exists(argv[k])) {
            std::fprintf(stderr, "no such input: %s\n", argv[k]);
            ok = false;
            continue;
        }
        for (const std::filesystem::path &file : input_files(argv[k])) {
            ok = run_file(file) && ok;
            ++count;
        }
    }
    std::printf("%zu inputs checked\n", count);
    return ok && count > 0 ? 0 : 1;
}
