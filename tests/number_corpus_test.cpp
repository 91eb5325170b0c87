// SPDX-License-Identifier: MIT
// The public decimal-to-double corpus in tests/data/number-corpus (its
// README says where it comes from): each line gives a string and its
// correctly rounded float64 bits.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/convert_text.h"

namespace {

// Texts longer than this are skipped, so one of exactly 349 characters is still checked.
constexpr std::size_t k_number_text_limit = 349;

std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path directory{NUMBER_CORPUS_DIR};
    // With an error code, a directory that can't be opened gives an empty range, so the test is
    // skipped instead of failing on an exception.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(directory, error)) {
        // A backward search from position 0 can match only at the front, which makes this a prefix
        // test.
        if (entry.path().extension() == ".txt" && entry.path().filename().string().rfind("LICENSE", 0) != 0) {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST(NumberCorpus, EveryLine) {
    const std::vector<std::filesystem::path> files = corpus_files();
    // The corpus is part of the repository: without it the test fails.
    ASSERT_FALSE(files.empty()) << "no number corpus in " << NUMBER_CORPUS_DIR;
    std::size_t checked = 0;
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file);
        std::string line;
        std::size_t line_number = 0;
        std::size_t failures = 0;
        while (std::getline(in, line) && failures < 20) {
            ++line_number;
            ASSERT_GT(line.size(), 31U) << file << ":" << line_number;
            const std::string text = line.substr(31);
            if (text.size() > k_number_text_limit) {
                continue; // the listed bits are for the uncut string
            }
            const std::uint64_t expected = std::stoull(line.substr(14, 16), nullptr, 16);
            // Alternate the field's end between a delimiter and a line feed.
            const quor_test::converted plain = quor_test::convert_text(text + (line_number % 2 == 0 ? "\n" : ""));
            const quor_test::converted negative = quor_test::convert_text("-" + text, ',');
            const bool good = plain.stored && plain.bits == expected && plain.consumed == text.size() &&
                              negative.stored && negative.bits == (expected | 0x8000000000000000U) &&
                              negative.consumed == text.size() + 1;
            if (!good) {
                ++failures;
                ADD_FAILURE() << file.filename() << ":" << line_number << " " << text << " gave " << std::hex
                              << plain.bits << " and " << negative.bits << ", want " << expected;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0U);
}

} // namespace
