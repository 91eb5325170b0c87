// SPDX-License-Identifier: MIT
// The parallel library through its C interface, on files on disk, linked as
// a host links it: the convenience call and the steps run by hand give
// read_ascii_image's status and bits; files that cannot be opened or read
// in parts; steps given no plan.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "quor_ascii_image_parallel.h"
#include "support/bits.h"
#include "support/image_files.h"
#include "support/parallel_steps.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Lines of three numbers of every kind, some CR LF, some with a word: a
// few MB, so that the convenience call reads it on several threads.
std::string large_image(int lines) {
    std::string text = "# large\n* x y z\n";
    for (int i = 0; i < lines; ++i) {
        text += std::to_string(i) + (i % 3 == 0 ? "," : " ") + std::to_string(i * 0.125) + ";" +
                (i % 11 == 0 ? "x" : std::to_string(i * 1e-7 + 3)) + (i % 4 == 0 ? "\r\n" : "\n");
    }
    return text;
}

struct call_shape {
    const char *name;
    std::int32_t fields;
    std::int32_t lines;
};

// Every slot starts as the untouched value, so a comparison with this result also covers the slots
// that the read leaves alone. The product is formed in size_t, which for 3 fields and 400000 lines
// gives 1200000 slots.
std::vector<double> read_sequentially(const std::string &path, const call_shape &shape, std::int32_t *status) {
    std::vector<double> values(static_cast<std::size_t>(shape.fields) * shape.lines, quor_test::untouched());
    *status = read_ascii_image(path.c_str(), shape.fields, 0, 0, shape.lines, 1, values.data());
    return values;
}

// Comparing bits lets a NaN match itself and keeps -0 apart from 0, which == would not do. The
// first difference ends the comparison, so a bad read of a million slots gives one message. The
// size assertion leaves only this helper, and the calling test goes on.
void expect_same_bits(const std::vector<double> &actual, const std::vector<double> &expected, const std::string &what) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (quor_test::bits_of(actual[k]) != quor_test::bits_of(expected[k])) {
            ADD_FAILURE() << what << ": slot " << k;
            return;
        }
    }
}

// The counts are chosen against the 400000 data lines of three fields that SetUpTestSuite writes:
// 400001 asks for one line too many, and 5 fields for two more than a line has. Change them
// together with the file.
constexpr call_shape k_shapes[] = {
    {"every line", 3, 400000}, {"fewer lines", 3, 123457}, {"short file", 3, 400001}, {"missing field", 5, 400000}};

class parallel_library_test : public testing::Test {
  protected:
    // The large file is written once for the whole suite, since building it for each test would be
    // slow. The tests share it through the static members and must only read it.
    static void SetUpTestSuite() {
        folder_ = new quor_test::temp_folder;
        path_ = folder_->write("large.txt", large_image(400000));
    }
    static void TearDownTestSuite() { delete folder_; }
    static quor_test::temp_folder *folder_;
    static std::string path_;
};

// Static members need a definition outside the class. The folder is created in SetUpTestSuite and
// not here, so nothing touches the disk during static initialisation.
quor_test::temp_folder *parallel_library_test::folder_ = nullptr;
std::string parallel_library_test::path_;

TEST_F(parallel_library_test, threads_give_one_read) {
    for (const call_shape &shape : k_shapes) {
        std::int32_t expected_status = 0;
        const std::vector<double> expected = read_sequentially(path_, shape, &expected_status);
        for (const std::int32_t threads : {0, 1, 2, 5, 16}) {
            // A fresh buffer for each thread count: a slot that one read skipped would otherwise
            // still hold the right value from the read before.
            std::vector<double> values(expected.size(), quor_test::untouched());
            const std::int32_t status =
                read_ascii_image_parallel(path_.c_str(), shape.fields, 0, 0, shape.lines, 1, values.data(), threads);
            const std::string what = std::string(shape.name) + " on " + std::to_string(threads) + " threads";
            EXPECT_EQ(status, expected_status) << what;
            expect_same_bits(values, expected, what);
        }
    }
}

TEST_F(parallel_library_test, steps_run_by_hand_give_one_read) {
    for (const call_shape &shape : k_shapes) {
        std::int32_t expected_status = 0;
        const std::vector<double> expected = read_sequentially(path_, shape, &expected_status);
        for (const int parts : {1, 3, 40}) {
            std::vector<double> values(expected.size(), quor_test::untouched());
            // The same request as read_sequentially makes, packed into arrays: all fields in the
            // first of the three counts, and the lines as the first extent with 1 as the second.
            const std::int32_t counts[3] = {shape.fields, 0, 0};
            const std::int32_t extents[2] = {shape.lines, 1};
            const std::int32_t status =
                quor_test::read_by_steps(path_.c_str(), counts, extents, values.data(), parts, 3);
            const std::string what = std::string(shape.name) + " in " + std::to_string(parts) + " parts";
            EXPECT_EQ(status, expected_status) << what;
            expect_same_bits(values, expected, what);
        }
    }
}

TEST_F(parallel_library_test, the_plan_names_where_one_read_stops) {
    std::vector<ascii_image_part> parts(7);
    ascii_image_outcome outcome{};
    EXPECT_EQ(ascii_image_plan(path_.c_str(), 3, 0, 0, 400005, 1, 2, parts.data(), 7, &outcome),
              ASCII_IMAGE_SHORT_FILE);
    // Data lines count from 0 without the headers, so the 400000 lines present are 0 to 399999 and
    // the read stops at the first one that is not there.
    EXPECT_EQ(outcome.stop_line, 400000);
    // Even when the plan reports a short file, the parts must tile it: the first begins at byte 0
    // and each begins where the one before ends, with no gap or overlap.
    EXPECT_EQ(parts.front().begin, 0);
    for (std::size_t k = 1; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].begin, parts[k - 1].end);
    }
    // A line of 3 fields lacks the fourth of five: the first data line.
    EXPECT_EQ(ascii_image_plan(path_.c_str(), 5, 0, 0, 9, 1, 2, parts.data(), 7, &outcome), ASCII_IMAGE_MISSING_FIELD);
    EXPECT_EQ(outcome.stop_line, 0);
}

TEST_F(parallel_library_test, files_that_cannot_be_opened) {
    // Both strings need names of their own, because the loop below keeps only their c_str()
    // pointers.
    const std::string missing = folder_->path() + "/none.txt";
    const std::string folder = folder_->path();
    double value = quor_test::untouched();
    ascii_image_part part{};
    // The cast gives the braced list one element type; a bare nullptr beside const char pointers
    // would not deduce.
    for (const char *path : {static_cast<const char *>(nullptr), "", missing.c_str(), folder.c_str()}) {
        EXPECT_EQ(read_ascii_image_parallel(path, 1, 0, 0, 1, 1, &value, 4), ASCII_IMAGE_OPEN_FAILED);
        EXPECT_EQ(ascii_image_find_parts(path, 1, &part), ASCII_IMAGE_OPEN_FAILED);
        EXPECT_EQ(ascii_image_plan(path, 1, 0, 0, 1, 1, 2, &part, 1, nullptr), ASCII_IMAGE_OPEN_FAILED);
    }
    // Checked once after the loop, since one store by any of the four failed reads would still
    // show here.
    EXPECT_TRUE(quor_test::is_untouched(value));
}

TEST_F(parallel_library_test, steps_without_a_plan) {
    // Zeroed parts, which neither ascii_image_find_parts nor ascii_image_learn_part has filled in.
    // Each later step has to notice that and return a status.
    ascii_image_part parts[2] = {};
    EXPECT_EQ(ascii_image_find_parts(path_.c_str(), 0, parts), ASCII_IMAGE_NO_PARTS);
    EXPECT_EQ(ascii_image_join_parts(parts, 2, 1, 1, nullptr), ASCII_IMAGE_NO_PARTS); // never learnt
    EXPECT_EQ(ascii_image_join_parts(nullptr, 2, 1, 1, nullptr), ASCII_IMAGE_NO_PARTS);
    double value = 0;
    EXPECT_EQ(ascii_image_convert_part(path_.c_str(), &parts[0], 1, 1, &value), ASCII_IMAGE_NO_PARTS);
    EXPECT_EQ(read_ascii_image_block(path_.c_str(), parts, 2, 0, 1, &value), ASCII_IMAGE_NO_PARTS);
    // Parts learnt with other field counts are no plan of one read.
    ASSERT_EQ(ascii_image_find_parts(path_.c_str(), 2, parts), 2);
    // Both parts come from one search and are learnt without error, so only the differing field
    // counts, 3 against 2, can make the join below refuse them.
    ASSERT_EQ(ascii_image_learn_part(path_.c_str(), 3, 0, 0, &parts[0]), ASCII_IMAGE_OK);
    ASSERT_EQ(ascii_image_learn_part(path_.c_str(), 2, 0, 0, &parts[1]), ASCII_IMAGE_OK);
    EXPECT_EQ(ascii_image_join_parts(parts, 2, 10, 1, nullptr), ASCII_IMAGE_NO_PARTS);
}

#if !defined(_WIN32)
// A FIFO is read once, front to back, as read_ascii_image reads it; the
// steps refuse it.
TEST_F(parallel_library_test, a_fifo_is_read_as_one_read_reads_it) {
    const std::string fifo = folder_->path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO normally blocks until its other end is opened too, so the writer has to be a
    // process of its own.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        FILE *const stream = std::fopen(fifo.c_str(), "w");
        std::fputs("# h\n1 2\n3 4\n", stream);
        std::fclose(stream);
        // _exit skips the exit handlers and the stdio buffers copied from the test process, which
        // would otherwise run or be printed twice. It does not flush the stream either, so fclose
        // must come first.
        _exit(0);
    }
    double values[4] = {0, 0, 0, 0};
    EXPECT_EQ(read_ascii_image_parallel(fifo.c_str(), 2, 0, 0, 2, 1, values, 4), ASCII_IMAGE_OK);
    int status = 0;
    // Collects the child so that no zombie process stays behind while the other tests run.
    waitpid(writer, &status, 0);
    // Values are stored plane by plane, field j of line i in slot j * 2 + i. The lines "1 2" and
    // "3 4" therefore give 1, 3, 2, 4.
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], 4);
    ascii_image_part part{};
    // This path can be opened but is not a regular file, so the expected status is the one for no
    // parts and not the one for a failed open.
    EXPECT_EQ(ascii_image_find_parts("/dev/null", 1, &part), ASCII_IMAGE_NO_PARTS);
}
#endif

} // namespace
