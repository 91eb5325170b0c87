// SPDX-License-Identifier: MIT
// The sources library built without its decompressors: plain text reads
// from every source as read_ascii_image() reads the file, and a compressed
// source of each format gives ASCII_IMAGE_UNSUPPORTED_COMPRESSION on every
// entry, with no slot written, rather than its bytes read as text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "quor_ascii_image_sources.h"
#include "support/image_files.h"

namespace {

using quor_test::read_result;

// Runs the same small read through the file, buffer and callback entries and compares status and
// values bit for bit. Each read_ helper starts from a sentinel-filled array, so a stray store
// shows up as a changed slot. For plain text the expected result comes from read_image; for a
// compressed fixture it is the untouched sentinels paired with the refusal status. Fixtures come
// from the source tree at run time, by path for the file entry and as a string for the other two.
constexpr std::int32_t k_fields = 3;
constexpr std::int32_t k_lines = 4;

std::string fixture_path(const std::string &name) { return std::string(QUOR_SOURCE_DIR) + "/" + name; }

// Binary mode keeps the bytes as stored, with no line-ending translation. A failed open is
// recorded as a test failure but does not stop the test, which goes on with an empty string.
std::string file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives 3 * 4 = 12 sentinel slots; the read helpers overwrite the placeholder status 0.
read_result prefilled() {
    return read_result{0, std::vector<double>(static_cast<std::size_t>(k_fields) * k_lines, quor_test::untouched())};
}

// Hands out the bytes a few at a time, as a pipe would.
struct memory_stream {
    const std::string *bytes;
    std::size_t at;
};

// Returns at most 5 bytes a call and 0 once all are handed out: 12 bytes arrive as 5, 5, 2, then
// 0. Even the six-byte xz signature is split across two calls. `at` never passes the size, so the
// subtraction cannot wrap.
std::int64_t QUOR_ASCII_IMAGE_CALL read_some(void *context, void *buffer, std::size_t capacity) {
    auto *stream = static_cast<memory_stream *>(context);
    const std::size_t left = stream->bytes->size() - stream->at;
    const std::size_t count = std::min({left, capacity, std::size_t{5}});
    std::memcpy(buffer, stream->bytes->data() + stream->at, count);
    stream->at += count;
    return static_cast<std::int64_t>(count);
}

read_result read_file(const std::string &path) {
    read_result result = prefilled();
    result.status = read_ascii_image_file(path.c_str(), k_fields, 0, 0, k_lines, 1, result.values.data());
    return result;
}

read_result read_buffer(const std::string &bytes) {
    read_result result = prefilled();
    result.status =
        read_ascii_image_buffer(bytes.data(), bytes.size(), k_fields, 0, 0, k_lines, 1, result.values.data());
    return result;
}

read_result read_callback(const std::string &bytes) {
    read_result result = prefilled();
    // Holds only a pointer to the caller's string, which outlives the call.
    memory_stream stream{&bytes, 0};
    result.status = read_ascii_image_callback(read_some, &stream, k_fields, 0, 0, k_lines, 1, result.values.data());
    return result;
}

// The size check must be fatal, since memcmp would otherwise read past the shorter array. It
// leaves only this helper, so the caller's remaining entries are still compared.
void expect_same_bits(const read_result &actual, const read_result &expected, const char *entry) {
    EXPECT_EQ(actual.status, expected.status) << entry;
    ASSERT_EQ(actual.values.size(), expected.values.size()) << entry;
    EXPECT_EQ(std::memcmp(actual.values.data(), expected.values.data(), actual.values.size() * sizeof(double)), 0)
        << entry;
}

TEST(SourcesWithoutDecompressors, PlainTextReadsAsTheFileDoesFromEverySource) {
    const std::string path = fixture_path("examples/sample.txt");
    const std::string bytes = file_bytes(path);
    const read_result expected = quor_test::read_image(path, k_fields, k_lines);
    expect_same_bits(read_file(path), expected, "file");
    expect_same_bits(read_buffer(bytes), expected, "buffer");
    expect_same_bits(read_callback(bytes), expected, "callback");
}

class CompressedSource : public testing::TestWithParam<const char *> {};

TEST_P(CompressedSource, IsRefusedOnEveryEntryWithNoSlotWritten) {
    const std::string path = fixture_path(std::string("tests/sources/") + GetParam());
    const std::string bytes = file_bytes(path);
    // Shows that the fixture is recognised as compressed, so the refusals below are not about
    // malformed text.
    EXPECT_NE(ascii_image_content_format(bytes.data(), bytes.size()), ASCII_IMAGE_PLAIN_TEXT);
    const read_result refused = prefilled();
    const read_result untouched{ASCII_IMAGE_UNSUPPORTED_COMPRESSION, refused.values};
    expect_same_bits(read_file(path), untouched, "file");
    expect_same_bits(read_buffer(bytes), untouched, "buffer");
    expect_same_bits(read_callback(bytes), untouched, "callback");

    ascii_image_inspection inspection{};
    inspection.struct_size = sizeof inspection;
    EXPECT_EQ(inspect_ascii_image_file(path.c_str(), &inspection), ASCII_IMAGE_UNSUPPORTED_COMPRESSION);
    EXPECT_EQ(inspect_ascii_image_buffer(bytes.data(), bytes.size(), &inspection), ASCII_IMAGE_UNSUPPORTED_COMPRESSION);
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    // The locating call itself succeeds; the refusal is reported in failure.status.
    EXPECT_EQ(locate_ascii_image_failure_buffer(bytes.data(), bytes.size(), k_fields, k_lines, &failure),
              ASCII_IMAGE_INSPECTION_OK);
    EXPECT_EQ(failure.status, ASCII_IMAGE_UNSUPPORTED_COMPRESSION);
    EXPECT_STREQ(ascii_image_source_status_name(ASCII_IMAGE_UNSUPPORTED_COMPRESSION),
                 "ASCII_IMAGE_UNSUPPORTED_COMPRESSION");
}

INSTANTIATE_TEST_SUITE_P(EachFormat, CompressedSource,
                         testing::Values("sample.txt.gz", "sample.txt.xz", "sample.txt.zst", "sample.txt.bz2"),
                         [](const testing::TestParamInfo<const char *> &format) {
                             // Test names cannot contain dots, so only the part after the last one
                             // is kept: "sample.txt.gz" becomes "gz".
                             std::string name = format.param;
                             return name.substr(name.rfind('.') + 1);
                         });

} // namespace
