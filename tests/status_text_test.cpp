// SPDX-License-Identifier: MIT
// The header's status helpers from C++ (status_text_test.c checks them from
// C): a name and a distinct one-line text for every status, and the Python
// package's copy of them (python/quor_ascii_image/_errors.py) word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "quor_ascii_image_sources.h"

namespace {

struct status_case {
    int32_t status;
    const char *name;
};

constexpr status_case k_statuses[] = {
    {ASCII_IMAGE_OK, "ASCII_IMAGE_OK"},
    {ASCII_IMAGE_OPEN_FAILED, "ASCII_IMAGE_OPEN_FAILED"},
    {ASCII_IMAGE_NO_DATA_LINE, "ASCII_IMAGE_NO_DATA_LINE"},
    {ASCII_IMAGE_SHORT_FILE, "ASCII_IMAGE_SHORT_FILE"},
    {ASCII_IMAGE_MISSING_FIELD, "ASCII_IMAGE_MISSING_FIELD"},
};

// The sources library's own, which its helpers add to the reader's.
constexpr status_case k_source_statuses[] = {
    {ASCII_IMAGE_CORRUPT_STREAM, "ASCII_IMAGE_CORRUPT_STREAM"},
    {ASCII_IMAGE_SOURCE_FAILED, "ASCII_IMAGE_SOURCE_FAILED"},
    {ASCII_IMAGE_OUT_OF_MEMORY, "ASCII_IMAGE_OUT_OF_MEMORY"},
    {ASCII_IMAGE_UNSUPPORTED_COMPRESSION, "ASCII_IMAGE_UNSUPPORTED_COMPRESSION"},
};

TEST(StatusText, SourcesHelpersNameTheirsAndTheReaders) {
    std::set<std::string> texts;
    for (const auto &[status, name] : k_statuses) {
        EXPECT_STREQ(ascii_image_source_status_name(status), name);
        EXPECT_STREQ(ascii_image_source_status_text(status), ascii_image_status_text(status));
        texts.insert(ascii_image_status_text(status));
    }
    for (const auto &[status, name] : k_source_statuses) {
        EXPECT_STREQ(ascii_image_source_status_name(status), name);
        EXPECT_TRUE(texts.insert(ascii_image_source_status_text(status)).second) << name;
    }
}

TEST(StatusText, NamesAndExplainsEveryStatus) {
    std::set<std::string> texts;
    for (const auto &[status, name] : k_statuses) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(ascii_image_status_name(status), name);
        const std::string text = ascii_image_status_text(status);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), std::string::npos);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(k_statuses));
    EXPECT_STREQ(ascii_image_status_name(-5), "unknown status");
    EXPECT_STREQ(ascii_image_status_text(7), "unknown status");
}

std::string read_text(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The next double-quoted string literal at or after `at` (the package's
// texts hold no double quote and no escape), or "" when there is none.
std::string next_literal(const std::string &text, std::size_t at) {
    const std::size_t open = text.find('"', at);
    const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

TEST(StatusText, PythonPackageStatesEachStatusAsTheHeader) {
    const std::string package = read_text(QUOR_SOURCE_DIR "/python/quor_ascii_image/_errors.py");
    ASSERT_FALSE(package.empty());
    std::vector<status_case> statuses(std::begin(k_statuses), std::end(k_statuses));
    statuses.insert(statuses.end(), std::begin(k_source_statuses), std::end(k_source_statuses));
    for (const auto &[status, name] : statuses) {
        SCOPED_TRACE(name);
        const std::string code = std::string("\n") + name + " = " + std::to_string(status) + "\n";
        EXPECT_NE(package.find(code), std::string::npos) << "no line" << code;
        // "    NAME: (\"NAME\", \"text\")", the tuple maybe across lines.
        const std::size_t entry = package.find(std::string("    ") + name + ": (");
        ASSERT_NE(entry, std::string::npos);
        const std::size_t name_at = package.find('"', entry);
        EXPECT_EQ(next_literal(package, name_at), name);
        const std::size_t text_at = package.find('"', package.find('"', name_at + 1) + 1);
        EXPECT_EQ(next_literal(package, text_at), ascii_image_source_status_text(status));
    }
}

} // namespace
