// SPDX-License-Identifier: MIT
// The header's status helpers from C++ (status_text_test.c checks them from
// C): a name and a distinct one-line text for every status.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "quor_ascii_image.h"

namespace {

TEST(StatusText, NamesAndExplainsEveryStatus) {
    const std::pair<int32_t, const char *> statuses[] = {
        {ASCII_IMAGE_OK, "ASCII_IMAGE_OK"},
        {ASCII_IMAGE_OPEN_FAILED, "ASCII_IMAGE_OPEN_FAILED"},
        {ASCII_IMAGE_NO_DATA_LINE, "ASCII_IMAGE_NO_DATA_LINE"},
        {ASCII_IMAGE_SHORT_FILE, "ASCII_IMAGE_SHORT_FILE"},
        {ASCII_IMAGE_MISSING_FIELD, "ASCII_IMAGE_MISSING_FIELD"},
    };
    std::set<std::string> texts;
    for (const auto &[status, name] : statuses) {
        EXPECT_STREQ(ascii_image_status_name(status), name);
        const std::string text = ascii_image_status_text(status);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), std::string::npos);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(statuses));
    EXPECT_STREQ(ascii_image_status_name(-5), "unknown status");
    EXPECT_STREQ(ascii_image_status_text(7), "unknown status");
}

} // namespace
