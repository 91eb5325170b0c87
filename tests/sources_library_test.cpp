// SPDX-License-Identifier: MIT
// The sources library through its C interface: every compressed format and
// the buffer and callback entries give, bit for bit, the status and slots
// of read_ascii_image() on the same content; streams that are cut short,
// damaged, concatenated or empty (fixture files in sources/, made by gzip,
// xz, zstd and bzip2) give their status on every entry.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quor_ascii_image_sources.h"
#include "support/compressed_text.h"
#include "support/image_files.h"

namespace {

using quor_test::compression;
using quor_test::read_result;

// The read of a plain text by read_image or read_bytes is the reference here. The same content,
// packed in memory by compress() or taken from a fixture file, goes through the file, buffer and
// callback entries, and expect_same() compares status and slots. Result vectors are filled with
// untouched() before a call, so slots the library must leave alone take part in the comparison.
// For the callback entry, read_chunk() serves bytes from a chunked_stream, whose chunk size and
// failure point the test sets; the stream advances as it is read, so one is set up for each call.
std::string file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string source_path(const std::string &name) { return std::string(QUOR_SOURCE_DIR) + "/" + name; }

std::string fixture_path(const std::string &name) { return source_path("tests/sources/" + name); }

// The suite's text fixtures: the examples and the inspection's files.
std::vector<std::string> text_fixtures() {
    std::vector<std::string> paths;
    for (const char *folder : {"examples", "tests/inspect"}) {
        // Listed afresh on each call, not recursively and in no fixed order. A .txt file added to
        // these folders joins the tests that use this list, and inspect_ascii_image() must then
        // accept it too.
        for (const auto &entry : std::filesystem::directory_iterator(source_path(folder))) {
            if (entry.path().extension() == ".txt") {
                paths.push_back(entry.path().string());
            }
        }
    }
    return paths;
}

// Size of a read. The helpers pass fields as the first of three field counts, followed by 0, 0,
// and lines as the first extent, followed by 1, so sum and product equal these two numbers.
struct shape {
    std::int32_t fields;
    std::int32_t lines;
};

// Shapes that end in every status on most files.
constexpr shape k_shapes[] = {{1, 1}, {3, 4}, {2, 7}, {3, 100}, {5, 3}, {0, 3}, {2, -1}};

read_result prefilled(shape counts) {
    read_result result{};
    // Both counts are tested before they are multiplied: for {2, -1} the -1 would convert to a
    // huge unsigned number, and the vector could not be made that large. {3, 4} gives 12 slots,
    // {0, 3} and {2, -1} none.
    const std::size_t slots =
        counts.fields > 0 && counts.lines > 0 ? static_cast<std::size_t>(counts.fields) * counts.lines : 0;
    result.values.assign(slots, quor_test::untouched());
    return result;
}

read_result read_file(const std::string &path, shape counts) {
    read_result result = prefilled(counts);
    result.status = read_ascii_image_file(path.c_str(), counts.fields, 0, 0, counts.lines, 1, result.values.data());
    return result;
}

read_result read_buffer(const std::string &bytes, shape counts) {
    read_result result = prefilled(counts);
    result.status =
        read_ascii_image_buffer(bytes.data(), bytes.size(), counts.fields, 0, 0, counts.lines, 1, result.values.data());
    return result;
}

// A caller's stream: hands out at most `chunk` bytes a call, then fails
// after `fail_after` bytes if that is below the size.
struct chunked_stream {
    const std::string *bytes;
    std::size_t at;
    // At least 1: with 0, read_chunk() would return 0 before the end, which is how it reports the
    // end.
    std::size_t chunk;
    std::size_t fail_after;
    // Calls that found the stream already at its end. The first is how the library learns of the
    // end, so 1 is fine and 2 means it asked again.
    int calls_after_end;
};

// Returns the number of bytes copied, 0 at the end and -1 on failure. Where capacity is no bound,
// 250 bytes in chunks of 100 give 100, 100, 50 and 0; with fail_after at 150 the calls return 100,
// 50 and -1.
int64_t QUOR_ASCII_IMAGE_CALL read_chunk(void *context, void *buffer, size_t capacity) {
    auto *stream = static_cast<chunked_stream *>(context);
    // Tested before the end, so a fail_after equal to the size gives a failure where the end would
    // be reported.
    if (stream->at >= stream->fail_after) {
        return -1;
    }
    if (stream->at == stream->bytes->size()) {
        ++stream->calls_after_end;
        return 0;
    }
    // Bounding by the distance to fail_after makes the stream stop exactly there, with the bytes
    // before it handed out and none after it; the test at the top keeps that subtraction from
    // wrapping.
    std::size_t count =
        std::min({capacity, stream->chunk, stream->bytes->size() - stream->at, stream->fail_after - stream->at});
    std::memcpy(buffer, stream->bytes->data() + stream->at, count);
    stream->at += count;
    return static_cast<int64_t>(count);
}

read_result read_callback(const std::string &bytes, shape counts, std::size_t chunk,
                          std::size_t fail_after = SIZE_MAX) {
    read_result result = prefilled(counts);
    chunked_stream stream{&bytes, 0, chunk, fail_after, 0};
    result.status =
        read_ascii_image_callback(read_chunk, &stream, counts.fields, 0, 0, counts.lines, 1, result.values.data());
    EXPECT_LE(stream.calls_after_end, 1) << "called again after its end";
    return result;
}

// Bit for bit: the status and every slot, untouched ones included.
void expect_same(const read_result &actual, const read_result &expected, const std::string &what) {
    EXPECT_EQ(actual.status, expected.status) << what;
    // A fatal check, since the comparison below reads expected.values.size() doubles from both
    // vectors. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.values.size(), expected.values.size()) << what;
    if (!expected.values.empty()) {
        // Bytes instead of ==, so that identical NaNs match and -0.0 differs from 0.0.
        EXPECT_EQ(std::memcmp(actual.values.data(), expected.values.data(), expected.values.size() * sizeof(double)), 0)
            << what;
    }
}

std::string shape_text(shape counts) {
    return " with " + std::to_string(counts.fields) + " fields, " + std::to_string(counts.lines) + " lines";
}

// A text of many blocks: lines of every length up to beyond the line limit,
// CRLF pairs at every offset, delimiters and fields without numbers.
std::string many_block_text() {
    std::string text = "# header\r\n* more\r\n";
    for (int line = 0; line < 24000; ++line) {
        text += std::to_string(line) + (line % 3 == 0 ? "," : " ") + std::to_string(line * 7 % 1000) + ".25e-3";
        text += line % 5 == 0 ? " x" : ";-0.5";
        // True for 17, 4017, 8017, 12017, 16017 and 20017. The nines run on from the "-0.5" of the
        // line, and the part past the limit becomes a data line with a single field; that is still
        // no error for a read of two fields, where only the last is missing.
        if (line % 4000 == 17) {
            text += std::string(5000, '9'); // cut at the line limit
        }
        text += line % 2 == 0 ? "\r\n" : "\n";
    }
    return text;
}

class CompressedRead : public testing::TestWithParam<compression> {};

TEST_P(CompressedRead, EveryEntryReadsTheFixturesAsTheirPlainRead) {
    const quor_test::temp_folder folder;
    for (const std::string &path : text_fixtures()) {
        const std::string packed = quor_test::compress(GetParam(), file_bytes(path));
        // The name says nothing of the format, so the file entry has to tell it from the content.
        const std::string packed_path = folder.write("image.packed", packed);
        for (const shape counts : k_shapes) {
            const read_result plain = quor_test::read_image(path, counts.fields, counts.lines);
            const std::string what = path + shape_text(counts);
            expect_same(read_file(packed_path, counts), plain, "file " + what);
            expect_same(read_buffer(packed, counts), plain, "buffer " + what);
            // Five bytes a call is less than the six of xz's signature, so that format cannot be
            // told from the first call alone.
            expect_same(read_callback(packed, counts, 5), plain, "callback " + what);
        }
    }
}

TEST_P(CompressedRead, ReadsAcrossBlocksInAnyChunks) {
    const std::string text = many_block_text();
    const std::string packed = quor_test::compress(GetParam(), text);
    const shape counts{2, 24000 + 6}; // six lines cut in two
    const read_result plain = quor_test::read_bytes(text, counts.fields, counts.lines);
    ASSERT_EQ(plain.status, ASCII_IMAGE_OK);
    expect_same(read_buffer(packed, counts), plain, "buffer");
    // One byte puts a call boundary at every offset, 4093 drifts against power-of-two block sizes,
    // and a megabyte leaves the size to the reader's capacity or the rest of the stream where
    // those are smaller.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
        expect_same(read_callback(packed, counts, chunk), plain, "callback chunks of " + std::to_string(chunk));
    }
}

TEST_P(CompressedRead, StreamsOneAfterAnotherReadAsOne) {
    // The first text stops inside a line: "4 5" and " 6" have to join into one line of three
    // fields across an empty stream.
    const std::string first = "# two streams\n1 2 3\n4 5";
    const std::string second = " 6\n7 8 9\n";
    const std::string packed = quor_test::compress(GetParam(), first) + quor_test::compress(GetParam(), "") +
                               quor_test::compress(GetParam(), second);
    const read_result plain = quor_test::read_bytes(first + second, 3, 3);
    ASSERT_EQ(plain.status, ASCII_IMAGE_OK);
    expect_same(read_buffer(packed, {3, 3}), plain, "three streams");
    // In the second copy "# two streams" comes after data, so it is no header but the fourth data
    // line, three fields without a number; the sixth line is then "4 5 6".
    expect_same(read_buffer(packed + packed, {3, 6}), quor_test::read_bytes(first + second + first + second, 3, 6),
                "six streams");
}

TEST_P(CompressedRead, InspectsAndLocatesAsThePlainFile) {
    const quor_test::temp_folder folder;
    for (const std::string &path : text_fixtures()) {
        const std::string packed = quor_test::compress(GetParam(), file_bytes(path));
        const std::string packed_path = folder.write("image.packed", packed);
        ascii_image_inspection plain{};
        // struct_size has to be set before the call; a size that is too small is refused, as the
        // FileSource test shows.
        plain.struct_size = sizeof plain;
        ASSERT_EQ(inspect_ascii_image(path.c_str(), &plain), ASCII_IMAGE_INSPECTION_OK);
        ascii_image_inspection from_file{};
        from_file.struct_size = sizeof from_file;
        ascii_image_inspection from_buffer = from_file;
        ascii_image_inspection from_callback = from_file;
        chunked_stream stream{&packed, 0, 777, SIZE_MAX, 0};
        EXPECT_EQ(inspect_ascii_image_file(packed_path.c_str(), &from_file), ASCII_IMAGE_INSPECTION_OK) << path;
        EXPECT_EQ(inspect_ascii_image_buffer(packed.data(), packed.size(), &from_buffer), ASCII_IMAGE_INSPECTION_OK);
        EXPECT_EQ(inspect_ascii_image_callback(read_chunk, &stream, &from_callback), ASCII_IMAGE_INSPECTION_OK);
        for (const ascii_image_inspection *inspected : {&from_file, &from_buffer, &from_callback}) {
            // Compares whole structs, so no member may depend on the kind of source or on the
            // content having been compressed.
            EXPECT_EQ(std::memcmp(inspected, &plain, sizeof plain), 0) << path;
        }
        for (const shape counts : k_shapes) {
            ascii_image_failure expected{};
            expected.struct_size = sizeof expected;
            ascii_image_failure found = expected;
            ASSERT_EQ(locate_ascii_image_failure(path.c_str(), counts.fields, counts.lines, &expected),
                      ASCII_IMAGE_INSPECTION_OK);
            ASSERT_EQ(
                locate_ascii_image_failure_buffer(packed.data(), packed.size(), counts.fields, counts.lines, &found),
                ASCII_IMAGE_INSPECTION_OK);
            EXPECT_EQ(std::memcmp(&found, &expected, sizeof found), 0) << path << shape_text(counts);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedRead, testing::ValuesIn(quor_test::k_compressions),
                         [](const testing::TestParamInfo<compression> &format) {
                             return std::string(quor_test::compression_name(format.param));
                         });

TEST(PlainSources, BufferAndCallbackReadTheFixturesAsTheFile) {
    for (const std::string &path : text_fixtures()) {
        const std::string bytes = file_bytes(path);
        for (const shape counts : k_shapes) {
            const read_result plain = quor_test::read_image(path, counts.fields, counts.lines);
            const std::string what = path + shape_text(counts);
            expect_same(read_file(path, counts), plain, "file " + what);
            expect_same(read_buffer(bytes, counts), plain, "buffer " + what);
            expect_same(read_callback(bytes, counts, 1), plain, "callback " + what);
        }
    }
}

// Texts that begin with part of a signature, or a signature that the bytes
// after it contradict, are plain text.
TEST(PlainSources, TextLikeASignatureStaysText) {
    // The gzip row sets the three flag bits that the format reserves (0xe0), and "BZh91AY&SZ"
    // differs from bzip2's block signature only in its last letter, Z for Y. The xz literal is
    // split because the 7 would otherwise be read as part of the hex escape.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"gzip magic alone", std::string("\x1f\x8b", 2)},
        {"gzip magic with reserved flags", std::string("\x1f\x8b\x08\xe0 1 2\n", 8)},
        {"zstd's first three bytes", std::string("\x28\xb5\x2f 1 2\n", 8)},
        {"bzip2's letters", "BZh9 1 2\n3 4\n"},
        {"bzip2's letters and block size", "BZh91AY&SZ 1 2\n"},
        {"xz's first five bytes", std::string("\xfd"
                                              "7zXZ 1 2\n",
                                              9)},
        {"empty", ""},
    };
    for (const auto &text : cases) {
        for (const shape counts : k_shapes) {
            const read_result plain = quor_test::read_bytes(text.bytes, counts.fields, counts.lines);
            expect_same(read_buffer(text.bytes, counts), plain, text.name + shape_text(counts));
            // Byte by byte, the source has to be read further before a partial signature can be
            // ruled out, and the bytes examined must still reach the reader as text.
            expect_same(read_callback(text.bytes, counts, 1), plain, text.name + shape_text(counts));
        }
    }
}

TEST(PlainSources, ContentFormatFollowsTheSignatures) {
    EXPECT_EQ(ascii_image_content_format(nullptr, 0), ASCII_IMAGE_PLAIN_TEXT);
    EXPECT_EQ(ascii_image_content_format("BZh9", 4), ASCII_IMAGE_PLAIN_TEXT);
    for (const compression format : quor_test::k_compressions) {
        const std::string packed = quor_test::compress(format, "1 2\n");
        // Ten bytes are enough for the longest of these signatures, bzip2's: four of header and
        // six of block signature. The expected code is the enumerator's value plus one, so both
        // lists have to keep the same order.
        EXPECT_EQ(ascii_image_content_format(packed.data(), std::min<std::size_t>(packed.size(), 10)),
                  static_cast<int32_t>(format) + 1)
            << quor_test::compression_name(format);
    }
}

// Fixture files with their content's plain file (empty: none) and status.
struct fixture_case {
    std::string file;
    const char *content; // a repository path; nullptr for no content at all
    shape counts;
    std::int32_t status;
};

std::vector<fixture_case> fixture_cases() {
    std::vector<fixture_case> cases;
    for (const char *suffix : {"gz", "xz", "zst", "bz2"}) {
        const std::string ending = std::string(".txt.") + suffix;
        // The last three names differ by what a format calls its concatenated parts, so a format
        // need not have them all; those found are expected to read as the one sample text.
        for (const char *whole : {"sample", "two_members", "two_streams", "two_frames"}) {
            if (std::filesystem::exists(fixture_path(whole + ending))) {
                cases.push_back({whole + ending, "examples/sample.txt", {3, 4}, ASCII_IMAGE_OK});
            }
        }
        cases.push_back({"empty" + ending, nullptr, {3, 4}, ASCII_IMAGE_NO_DATA_LINE});
        // One field a line: no missing field can stop a read of damaged
        // bytes before it meets the damage.
        cases.push_back({"truncated" + ending, "examples/rings.txt", {1, 5000}, ASCII_IMAGE_CORRUPT_STREAM});
        cases.push_back({"corrupt" + ending, "examples/rings.txt", {1, 5000}, ASCII_IMAGE_CORRUPT_STREAM});
    }
    // A read that has its lines before the damage never sees it (zstd and
    // bzip2 hand out nothing of a block cut short, so their first lines are
    // lost with it).
    for (const char *file : {"truncated.txt.gz", "truncated.txt.xz"}) {
        cases.push_back({file, "examples/rings.txt", {3, 5}, ASCII_IMAGE_OK});
    }
    // Text after the last member: read as far as the lines need.
    cases.push_back({"trailing_bytes.txt.gz", "examples/sample.txt", {3, 4}, ASCII_IMAGE_OK});
    // Two lines more than the row above, which takes the read past the end of the member and into
    // the bytes after it.
    cases.push_back({"trailing_bytes.txt.gz", "examples/sample.txt", {3, 6}, ASCII_IMAGE_CORRUPT_STREAM});
    return cases;
}

// A read cut short by damage wrote the slots of the whole content's read,
// but those of its last line, which the damage may cut or change, and
// those of the lines it never reached.
void expect_written_before_damage(const read_result &actual, const read_result &whole, shape counts,
                                  const std::string &what) {
    ASSERT_EQ(actual.values.size(), whole.values.size()) << what;
    const auto lines = static_cast<std::size_t>(counts.lines);
    // Number of the last line with a written slot, counted from 1; 0 if nothing was written.
    std::size_t reached = 0;
    for (std::size_t k = 0; k < actual.values.size(); ++k) {
        if (!quor_test::is_untouched(actual.values[k])) {
            reached = std::max(reached, k % lines + 1);
        }
    }
    for (std::size_t k = 0; k < actual.values.size(); ++k) {
        if (k % lines + 1 < reached) {
            EXPECT_EQ(std::memcmp(&actual.values[k], &whole.values[k], sizeof(double)), 0) << what << " slot " << k;
        } else if (k % lines + 1 > reached) {
            EXPECT_TRUE(quor_test::is_untouched(actual.values[k])) << what << " slot " << k;
        }
    }
}

TEST(SourceFixtures, GiveTheirStatusOnEveryEntry) {
    for (const fixture_case &item : fixture_cases()) {
        const std::string path = fixture_path(item.file);
        const std::string what = item.file + shape_text(item.counts);
        const std::string packed = file_bytes(path);
        const read_result whole =
            item.content == nullptr
                ? quor_test::read_bytes("", item.counts.fields, item.counts.lines)
                : quor_test::read_image(source_path(item.content), item.counts.fields, item.counts.lines);
        const read_result results[] = {read_file(path, item.counts), read_buffer(packed, item.counts),
                                       read_callback(packed, item.counts, 100)};
        for (const read_result &result : results) {
            EXPECT_EQ(result.status, item.status) << what;
            // rfind with position 0 is a test for a prefix. Truncated files hold good data up to
            // the cut, so their slots can be compared; for the other damaged files only the status
            // is checked, since changed bytes may decode to wrong numbers before the damage is
            // noticed (gzip's checksum, for one, comes at the end of the member).
            if (item.file.rfind("truncated", 0) == 0 && item.status == ASCII_IMAGE_CORRUPT_STREAM) {
                expect_written_before_damage(result, whole, item.counts, what);
            } else if (item.status != ASCII_IMAGE_CORRUPT_STREAM) {
                expect_same(result, whole, what);
            }
        }
        ascii_image_failure failure{};
        failure.struct_size = sizeof failure;
        // The return value says that the search itself worked; the status of the read it stands
        // for, damage included, is in failure.status. The inspection below differs and returns the
        // stream's status itself.
        EXPECT_EQ(locate_ascii_image_failure_file(path.c_str(), item.counts.fields, item.counts.lines, &failure),
                  ASCII_IMAGE_INSPECTION_OK);
        EXPECT_EQ(failure.status, item.status) << what;
        chunked_stream stream{&packed, 0, 100, SIZE_MAX, 0};
        EXPECT_EQ(
            locate_ascii_image_failure_callback(read_chunk, &stream, item.counts.fields, item.counts.lines, &failure),
            ASCII_IMAGE_INSPECTION_OK);
        EXPECT_EQ(failure.status, item.status) << what;
        if (item.status == ASCII_IMAGE_CORRUPT_STREAM) {
            // The inspection reads to the end, so it meets every damage.
            ascii_image_inspection inspection{};
            inspection.struct_size = sizeof inspection;
            EXPECT_EQ(inspect_ascii_image_file(path.c_str(), &inspection), ASCII_IMAGE_CORRUPT_STREAM) << what;
            EXPECT_EQ(inspect_ascii_image_buffer(packed.data(), packed.size(), &inspection), ASCII_IMAGE_CORRUPT_STREAM)
                << what;
        }
    }
}

TEST(CallbackSource, ItsFailureIsAStatusOfItsOwn) {
    const std::string text = file_bytes(source_path("examples/rings.txt"));
    const shape counts{3, 5000};
    const read_result whole = quor_test::read_bytes(text, counts.fields, counts.lines);
    for (const bool packed : {false, true}) {
        const std::string bytes = packed ? quor_test::compress(compression::gzip, text) : text;
        const std::string what = packed ? "gzip" : "plain";
        EXPECT_EQ(read_callback(bytes, counts, 64, 0).status, ASCII_IMAGE_SOURCE_FAILED) << what;
        // Half of the bytes handed out, which for gzip is half of the packed bytes and not of the
        // text.
        const read_result halfway = read_callback(bytes, counts, 64, bytes.size() / 2);
        EXPECT_EQ(halfway.status, ASCII_IMAGE_SOURCE_FAILED) << what;
        expect_written_before_damage(halfway, whole, counts, what);
        // A read that has its lines before the failure never sees it.
        EXPECT_EQ(read_callback(bytes, {3, 2}, 4096, bytes.size() / 2).status, ASCII_IMAGE_OK) << what;
        ascii_image_inspection inspection{};
        inspection.struct_size = sizeof inspection;
        chunked_stream stream{&bytes, 0, 64, bytes.size() / 2, 0};
        EXPECT_EQ(inspect_ascii_image_callback(read_chunk, &stream, &inspection), ASCII_IMAGE_SOURCE_FAILED) << what;
    }
}

// A compressed content long enough to be decoded ahead of the read on a
// thread of its own: the caller's function is called one call at a time,
// never after the read returned, and a failure of it past the bytes the
// read took, however far ahead the source was read, ends nothing.
struct watched_stream {
    // Not atomic itself: it relies on the calls following one another, which in_call checks.
    chunked_stream stream;
    // Calls running at this moment. The members from here on are atomic because the library may
    // call from a thread of its own while the test thread sets returned.
    std::atomic<int> in_call;
    std::atomic<bool> overlapped;
    std::atomic<bool> returned;
    std::atomic<bool> called_after_return;
};

int64_t QUOR_ASCII_IMAGE_CALL read_watched(void *context, void *buffer, size_t capacity) {
    auto *watched = static_cast<watched_stream *>(context);
    // fetch_add gives the count before this call, so anything but 0 means another call is still
    // running.
    if (watched->in_call.fetch_add(1) != 0) {
        watched->overlapped = true;
    }
    if (watched->returned) {
        watched->called_after_return = true;
    }
    const int64_t count = read_chunk(&watched->stream, buffer, capacity);
    watched->in_call.fetch_sub(1);
    return count;
}

TEST(CallbackSource, ReadAheadOnAThreadKeepsItsContract) {
    const std::int32_t lines = 100000;
    std::string text;
    for (std::int32_t line = 0; line < lines; ++line) {
        text += std::to_string(line) + " " + std::to_string(line % 977) + ".5 -" + std::to_string(line % 13) + "\n";
    }
    const std::string packed = quor_test::compress(compression::gzip, text);
    struct failure_case {
        const char *name;
        shape counts;
        // Counted in packed bytes. The gzip trailer takes the last 8, so a failure 16 before the
        // end comes before the member can be complete.
        std::size_t fail_after;
        std::int32_t status;
    };
    // The failure comes where the end of the last gzip member should: the
    // worker meets it soon after it starts; the reader only if it needs
    // the last lines.
    const failure_case cases[] = {
        {"whole content", {3, lines}, SIZE_MAX, ASCII_IMAGE_OK},
        {"failure past the lines read", {3, lines - 100}, packed.size() - 16, ASCII_IMAGE_OK},
        {"failure within the lines read", {3, lines}, packed.size() - 16, ASCII_IMAGE_SOURCE_FAILED},
    };
    for (const failure_case &test : cases) {
        read_result result = prefilled(test.counts);
        watched_stream watched{{&packed, 0, 5000, test.fail_after, 0}, {0}, {false}, {false}, {false}};
        result.status = read_ascii_image_callback(read_watched, &watched, test.counts.fields, 0, 0, test.counts.lines,
                                                  1, result.values.data());
        // Set before the flags are looked at, so that a call from a thread that outlived the read
        // is marked.
        watched.returned = true;
        EXPECT_EQ(result.status, test.status) << test.name;
        EXPECT_FALSE(watched.overlapped) << test.name;
        EXPECT_FALSE(watched.called_after_return) << test.name;
        if (test.status == ASCII_IMAGE_OK) {
            expect_same(result, quor_test::read_bytes(text, test.counts.fields, test.counts.lines), test.name);
        }
    }
}

int64_t QUOR_ASCII_IMAGE_CALL read_too_much(void *, void *, size_t capacity) {
    return static_cast<int64_t>(capacity) + 1;
}

TEST(CallbackSource, ContractBreachesAreRefused) {
    double value = 0;
    EXPECT_EQ(read_ascii_image_callback(nullptr, nullptr, 1, 0, 0, 1, 1, &value), ASCII_IMAGE_OPEN_FAILED);
    // A count above the capacity gives the same status as a failure the function reports itself; a
    // null function is an open failure instead.
    EXPECT_EQ(read_ascii_image_callback(read_too_much, nullptr, 1, 0, 0, 1, 1, &value), ASCII_IMAGE_SOURCE_FAILED);
    EXPECT_EQ(value, 0);
    ascii_image_inspection inspection{};
    inspection.struct_size = sizeof inspection;
    EXPECT_EQ(inspect_ascii_image_callback(nullptr, nullptr, &inspection), ASCII_IMAGE_INSPECTION_OPEN_FAILED);
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    EXPECT_EQ(locate_ascii_image_failure_callback(nullptr, nullptr, 1, 1, &failure),
              ASCII_IMAGE_INSPECTION_OPEN_FAILED);
}

TEST(FileSource, OpenFailuresAndBadStructs) {
    const quor_test::temp_folder folder;
    double value = 0;
    for (const char *path : {static_cast<const char *>(nullptr), "", "no such file.gz", "."}) {
        const std::string what = path == nullptr ? "null" : path;
        EXPECT_EQ(read_ascii_image_file(path, 1, 0, 0, 1, 1, &value), ASCII_IMAGE_OPEN_FAILED) << what;
        ascii_image_inspection inspection{};
        inspection.struct_size = sizeof inspection;
        EXPECT_EQ(inspect_ascii_image_file(path, &inspection), ASCII_IMAGE_INSPECTION_OPEN_FAILED) << what;
        ascii_image_failure failure{};
        failure.struct_size = sizeof failure;
        EXPECT_EQ(locate_ascii_image_failure_file(path, 1, 1, &failure), ASCII_IMAGE_INSPECTION_OPEN_FAILED) << what;
    }
    EXPECT_EQ(value, 0);
    // A null pointer with size 0 is an empty content, not a source that fails to open.
    EXPECT_EQ(read_ascii_image_buffer(nullptr, 0, 1, 0, 0, 1, 1, &value), ASCII_IMAGE_NO_DATA_LINE);
    ascii_image_inspection small{};
    // A size below that of the struct is refused, as is a null struct in the calls after it,
    // though the content itself is readable.
    small.struct_size = 8;
    EXPECT_EQ(inspect_ascii_image_buffer("1\n", 2, &small), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
    EXPECT_EQ(inspect_ascii_image_buffer("1\n", 2, nullptr), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
    EXPECT_EQ(locate_ascii_image_failure_buffer("1\n", 2, 1, 1, nullptr), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
}

} // namespace
