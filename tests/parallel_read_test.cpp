// SPDX-License-Identifier: MIT
// A read in parts against the sequential read of the same bytes: for files
// whose every rule reaches across part boundaries (header lines, the
// 4095-byte cut, CR LF, 0x1A, zero bytes, short files, missing fields, a
// line longer than a part), every shape and many part counts, the same
// status and the same bits in every slot, the untouched ones included; and
// blocks of lines equal to the slices of the whole read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parallel_read.h"
#include "part_steps.h"
#include "read_image.h"
#include "support/bits.h"
#include "support/memory_range.h"

namespace {

using quor_test::bits_of;
using quor_test::double_from_bits;

// A NaN with a payload of its own: no read stores one.
constexpr std::uint64_t k_canary = 0x7FF4DEADBEEFCAFEULL;

std::string numbered_lines(int count, int fields, const std::string &line_end = "\n") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < fields; ++j) {
            text += std::to_string(i * 10 + j) +
                    (j % 3 == 0   ? ","
                     : j % 3 == 1 ? " ;"
                                  : ":") +
                    (j % 2 == 0 ? "" : ".5");
        }
        text += line_end;
    }
    return text;
}

// Even lines carry one marker and a line feed, odd ones the other marker and CR LF, so part
// boundaries meet both kinds. A count of 3 gives "# header 0", "* more" and "# header 2".
std::string header_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i % 2 == 0 ? "# header " + std::to_string(i) + "\n" : "* more\r\n";
    }
    return text;
}

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
struct file_case {
    const char *name;
    std::string bytes;
};

std::vector<file_case> file_cases() {
    // The line has 5 + 5000 + 1 bytes before its line feed, so the three numbers lie before the
    // 4095-byte cut and the x lies after it.
    const std::string long_line = "7 8 9" + std::string(5000, ' ') + "x\n";
    // The marker and 4095 letters make 4096 bytes, one more than the cut. The last h and "1 2 3"
    // therefore fall behind it, on what started as a header line.
    const std::string cut_header = "#" + std::string(4095, 'h') + "1 2 3\n";
    // 4094 spaces and the carriage return fill exactly 4095 bytes, so the cut falls between CR and
    // LF.
    std::string cr_at_cut = std::string(4094, ' ') + "\r\n" + numbered_lines(50, 3);
    // Two spellings below matter. The literal is split after \x1a because a hex escape takes every
    // hex digit that follows, and the 3 would join it. Zero bytes are added as std::string(1,
    // '\0') because a literal converted to a string ends at its first zero.
    return {
        {"plain", numbered_lines(400, 3)},
        {"headers", header_lines(30) + numbered_lines(400, 3)},
        {"many_headers", header_lines(3000) + numbered_lines(50, 3)},
        {"headers_only", header_lines(500)},
        {"empty", ""},
        {"crlf", header_lines(5) + numbered_lines(300, 4, "\r\n")},
        {"long_lines", numbered_lines(40, 3) + long_line + numbered_lines(40, 3) + long_line + long_line},
        {"cut_header_line", cut_header + numbered_lines(300, 3)},
        {"cr_at_the_cut", header_lines(2) + cr_at_cut},
        {"lone_carriage_returns", std::string(9000, '\r') + "1 2 3\n" + numbered_lines(60, 3)},
        {"end_of_file_byte", numbered_lines(200, 3) +
                                 "1 2\x1a"
                                 "3\n" +
                                 numbered_lines(200, 3)},
        {"end_of_file_byte_in_header", header_lines(300) + "#\x1a\n" + numbered_lines(200, 3)},
        {"zero_bytes", numbered_lines(100, 3) + "4 5" + std::string(1, '\0') + " 6 7\n" + std::string(1, '\0') + "#\n" +
                           numbered_lines(200, 3)},
        {"missing_field", numbered_lines(250, 3) + "1\n" + numbered_lines(100, 3) + "2\n"},
        {"missing_field_after_header", header_lines(40) + "5\n" + numbered_lines(100, 3)},
        {"marker_in_data", header_lines(3) + numbered_lines(100, 3) + "#1 2\n* ;\n" + numbered_lines(100, 3)},
        {"blank_lines", "\n\n1 2 3\n" + numbered_lines(100, 3) + "\n\n" + numbered_lines(100, 3)},
        {"no_final_line_feed", numbered_lines(300, 3) + "1 2 3"},
        {"trailing_delimiters", "1 2 ,\n3 ,\n" + numbered_lines(300, 2)},
    };
}

struct shape {
    std::int32_t fields;
    std::int32_t lines;
};

// The shapes ask for fewer lines than most files have, for as many, and for far more, such as 5000
// of the 400 in "plain". Zero fields and zero or negative lines are included because the parallel
// read must treat them as the sequential read does.
constexpr shape k_shapes[] = {{3, 1},   {3, 250}, {3, 400}, {3, 5000}, {2, 300}, {1, 100000},
                              {4, 300}, {0, 200}, {3, 0},   {3, -5},   {6, 100}};

quor::image_counts counts_of(const shape &s) { return quor::image_counts{{s.fields, 0, 0}, {s.lines, 1}}; }

struct whole_read {
    std::int32_t status;
    std::vector<double> values;
};

// A count of zero or less gives an empty vector; cast to size_t unchecked, a negative one would
// become a huge size.
std::vector<double> canaries(std::int64_t count) {
    return std::vector<double>(count > 0 ? static_cast<std::size_t>(count) : 0, double_from_bits(k_canary));
}

// The number of slots the caller must provide: {3, 250} needs 750, while {0, 200} and {3, -5} need
// none. The product is taken in 64 bits.
std::int64_t slots_of(const shape &s) { return s.fields > 0 && s.lines > 0 ? std::int64_t{s.fields} * s.lines : 0; }

// This is the reference for both parameterised tests. The source is asked for anew on each call,
// as one range serves every shape in turn.
whole_read sequential(quor_test::memory_range *range, const shape &s) {
    whole_read read{0, canaries(slots_of(s))};
    read.status = quor::read_image_source(range->source(), s.fields, 0, 0, s.lines, 1, read.values.data(),
                                          quor::k_no_kernel_choice);
    return read;
}

// The canary is a NaN, so == would call two untouched slots different; their bits compare equal.
// Only the first difference is reported, and the calling test continues.
void expect_same_bits(const std::vector<double> &actual, const std::vector<double> &expected, const std::string &what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (bits_of(actual[k]) != bits_of(expected[k])) {
            ADD_FAILURE() << what << ": slot " << k << " holds " << actual[k] << ", the sequential read "
                          << expected[k];
            return;
        }
    }
}

class parallel_read_test : public testing::TestWithParam<file_case> {};

TEST_P(parallel_read_test, gives_the_sequential_outcome_for_every_part_count) {
    const file_case &file = GetParam();
    for (const std::size_t most_per_read : {std::size_t{0}, std::size_t{777}}) {
        quor_test::memory_range range{file.bytes, most_per_read, 0};
        const quor::random_access_file access = range.file();
        for (const shape &s : k_shapes) {
            // One sequential read per shape is compared with 14 parallel ones, seven part counts
            // times two thread counts.
            const whole_read expected = sequential(&range, s);
            // The large counts matter for small files: with 64 parts there are more parts than the
            // file "empty" has bytes, and no part may change the outcome.
            for (const std::int32_t parts : {1, 2, 3, 5, 8, 17, 64}) {
                for (const int threads : {2, 4}) {
                    // New canaries for each run, so that a slot left out by this split cannot pass
                    // with a value from an earlier one.
                    whole_read actual{0, canaries(slots_of(s))};
                    actual.status = quor::read_in_parts(access, file.bytes.size(), counts_of(s), actual.values.data(),
                                                        threads, parts, quor::start_worker_thread);
                    const std::string what = std::string(file.name) + ", " + std::to_string(s.fields) + " fields, " +
                                             std::to_string(s.lines) + " lines, " + std::to_string(parts) + " parts, " +
                                             std::to_string(threads) + " threads";
                    EXPECT_EQ(actual.status, expected.status) << what;
                    expect_same_bits(actual.values, expected.values, what);
                }
            }
        }
    }
}

// The lines the whole read stores, and the status a block that reaches
// past them gives.
std::int64_t stored_lines(const ascii_image_outcome &outcome, const shape &s) {
    if (s.fields <= 0) {
        return 0;
    }
    // A line that lacks a field counts as stored, because the fields before the gap belong to the
    // result: a stop_line of 250 gives 251 lines. In the other cases stop_line is the first line
    // not stored, so it is the count itself.
    return outcome.status == ASCII_IMAGE_MISSING_FIELD  ? outcome.stop_line + 1
           : outcome.status == ASCII_IMAGE_NO_DATA_LINE ? 0
                                                        : outcome.stop_line;
}

TEST_P(parallel_read_test, blocks_are_slices_of_the_whole_read) {
    const file_case &file = GetParam();
    quor_test::memory_range range{file.bytes, 0, 0};
    const quor::random_access_file access = range.file();
    for (const shape &s : k_shapes) {
        // Without fields or lines there are no slots to cut a slice from.
        if (s.fields <= 0 || s.lines <= 0) {
            continue;
        }
        const whole_read whole = sequential(&range, s);
        for (const std::int32_t part_count : {1, 4, 13}) {
            std::vector<ascii_image_part> parts(static_cast<std::size_t>(part_count));
            ascii_image_outcome outcome{};
            const std::int32_t status = quor::plan_parts(access, file.bytes.size(), s.fields, s.lines, 3, parts.data(),
                                                         part_count, &outcome, quor::start_worker_thread);
            // The plan alone must already give the status of the whole read, before a value is
            // converted. The block checks below rely on that, as they take the expected failure
            // from the whole read.
            ASSERT_EQ(status, whole.status) << file.name;
            if (status == ASCII_IMAGE_NO_DATA_LINE) {
                continue;
            }
            const std::int64_t stored = stored_lines(outcome, s);
            for (const std::int32_t block_lines : {1, 7, 64, 1000}) {
                // The step is a little over four and a half blocks, rounded down: 5 lines for
                // blocks of 1, 33 for 7, 297 for 64 and 4626 for 1000. This samples the image
                // without reading every line. The bound includes first == stored, so a block that
                // starts just behind the last stored line can be tried too.
                for (std::int64_t first = 0; first < s.lines && first <= stored; first += 37 * block_lines / 8 + 1) {
                    std::vector<double> block = canaries(std::int64_t{block_lines} * s.fields);
                    const std::int32_t block_status =
                        quor::read_block(access, parts.data(), part_count, first, block_lines, block.data());
                    const std::string what = std::string(file.name) + ", " + std::to_string(s.fields) +
                                             " fields, lines " + std::to_string(first) + " + " +
                                             std::to_string(block_lines) + ", " + std::to_string(part_count) + " parts";
                    // A block that holds the line that lacks a field, or reaches
                    // past the lines stored (the image's end included), ends
                    // as the whole read would end there.
                    const bool reaches_failure = outcome.status == ASCII_IMAGE_MISSING_FIELD
                                                     ? first + block_lines > outcome.stop_line
                                                     : first + block_lines > stored;
                    const std::int32_t failure = whole.status == ASCII_IMAGE_OK ? ASCII_IMAGE_SHORT_FILE : whole.status;
                    EXPECT_EQ(block_status, reaches_failure ? failure : ASCII_IMAGE_OK) << what;
                    // Built from the whole read, failing blocks included: lines past the image's
                    // end stay canaries here, and lines the whole read never reached bring their
                    // canaries along.
                    std::vector<double> slice = canaries(std::int64_t{block_lines} * s.fields);
                    for (std::int64_t j = 0; j < s.fields; ++j) {
                        for (std::int64_t i = 0; i < block_lines && first + i < s.lines; ++i) {
                            slice[static_cast<std::size_t>(j * block_lines + i)] =
                                whole.values[static_cast<std::size_t>(j * s.lines + first + i)];
                        }
                    }
                    expect_same_bits(block, slice, what);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(files, parallel_read_test, testing::ValuesIn(file_cases()),
                         [](const testing::TestParamInfo<file_case> &param) { return std::string(param.param.name); });

// A platform that starts no thread, or only the first few: the calling
// thread takes what the others leave, with the same result.
bool start_none(quor::worker_thread *, quor::thread_work, void *) { return false; }

// A global because the start function is a plain function pointer and cannot capture a counter.
int g_starts_left = 0; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): one test thread sets it

bool start_two(quor::worker_thread *thread, quor::thread_work work, void *context) {
    // The count is tested before it is lowered, so a value of 2 lets two calls through and refuses
    // the third. A refused call never reaches start_worker_thread, so false means that no thread
    // exists.
    return g_starts_left-- > 0 && quor::start_worker_thread(thread, work, context);
}

TEST(parallel_read_threads, a_thread_that_cannot_start_leaves_the_same_result) {
    const std::string bytes = header_lines(10) + numbered_lines(20000, 3) + "1\n";
    quor_test::memory_range range{bytes, 0, 0};
    const quor::random_access_file access = range.file();
    const shape s{3, 30000};
    const whole_read expected = sequential(&range, s);
    ASSERT_EQ(expected.status, ASCII_IMAGE_MISSING_FIELD);
    for (const quor::start_thread_function start : {start_none, start_two}) {
        // Reset for each start function, since a read leaves the counter used up.
        g_starts_left = 2;
        whole_read actual{0, canaries(slots_of(s))};
        actual.status = quor::read_in_parts(access, bytes.size(), counts_of(s), actual.values.data(), 8, 32, start);
        EXPECT_EQ(actual.status, expected.status);
        expect_same_bits(actual.values, expected.values, "threads that did not start");
    }
}

} // namespace
