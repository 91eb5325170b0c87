// SPDX-License-Identifier: MIT
// The call end to end on small files: statuses, the plane layout, and the
// rules of lines, header lines and fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "support/case_name.h"
#include "support/image_files.h"

namespace {

using quor_test::read_bytes;
using quor_test::read_image;

using quor_test::case_name;
using quor_test::expect_values;
using quor_test::U;

// Rows of small file contents go through one parameterized test: read_bytes turns a row's bytes,
// field count and line count into a status and values, and both are compared with what the row
// expects. The tests after the tables call read_ascii_image directly for what a row cannot hold,
// such as paths that do not open, counts split over several arguments, and null or canary buffers.
struct image_case {
    const char *name;
    // A std::string, since contents may hold zero bytes; rows with one give the length explicitly,
    // where a bare literal would stop at the zero.
    std::string bytes;
    std::int32_t fields;
    std::int32_t lines;
    std::int32_t status;
    std::vector<double> values; // planes: field 0 of every line, then field 1, ...
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// image_case; without it a failure would print the object's raw bytes.
void PrintTo(const image_case &c, std::ostream *out) { *out << c.name; }

class ImageCase : public testing::TestWithParam<image_case> {};

TEST_P(ImageCase, GivesStatusAndPlanes) {
    const image_case &c = GetParam();
    const quor_test::read_result result = read_bytes(c.bytes, c.fields, c.lines);
    EXPECT_EQ(result.status, c.status);
    expect_values(result.values, c.values);
}

// Joins copies of piece; zero copies give an empty string. Two bytes 3000 times make 6000 bytes
// without a LF, more than the 4095 that fit in a line, so the reader sees two lines, of 4095 and
// 1905 bytes.
std::string repeat(const std::string &piece, std::size_t times) {
    std::string out;
    for (std::size_t k = 0; k < times; ++k) {
        out += piece;
    }
    return out;
}

// Defined above the tables because globals of one file are initialized in order, and the rows
// concatenate these strings while being built.
const std::string k_sample_header = "# sample image, 2 x 2\n* columns: x y v\n";
// The 999 is a fourth field and is ignored with three wanted; "4;40" lacks only its last field,
// which leaves slot 11 at U without an error.
const std::string k_sample_data = "1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n4;40\n# trailer\n";

// clang-format off
const image_case k_worked_example[] = {
    {"sample", k_sample_header + k_sample_data, 3, 4, ASCII_IMAGE_OK,
     {1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, U}},
    {"last_line_with_one_field", k_sample_header + "1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n4\n", 3, 4,
     ASCII_IMAGE_MISSING_FIELD, {1, 2, 3, 4, 10, 20, 30, U, 100, 200, 300, U}},
    {"ends_after_third_data_line", k_sample_header + "1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n", 3, 4,
     ASCII_IMAGE_SHORT_FILE, {1, 2, 3, U, 10, 20, 30, U, 100, 200, 300, U}},
    {"empty_line_before_data", k_sample_header + "\n" + k_sample_data, 3, 4, ASCII_IMAGE_MISSING_FIELD,
     {U, U, U, U, U, U, U, U, U, U, U, U}},
    {"crlf_line_ends", "# sample image, 2 x 2\r\n* columns: x y v\r\n1 10 100\r\n2 ,, 20 ; 200 999\r\n3:30:300\r\n"
                       "4;40\r\n# trailer\r\n", 3, 4, ASCII_IMAGE_OK, {1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, U}},
};
INSTANTIATE_TEST_SUITE_P(WorkedExample, ImageCase, testing::ValuesIn(k_worked_example),
                         case_name);

// A missing field is an error only before the last one wanted: with three wanted, "4" gives
// ASCII_IMAGE_MISSING_FIELD and "4 5" gives ASCII_IMAGE_OK with one slot left at U. A data line
// has to exist even when no lines are wanted, and input past the wanted lines does not affect the
// status.
const image_case k_statuses[] = {
    {"empty_file", "", 3, 4, ASCII_IMAGE_NO_DATA_LINE, std::vector<double>(12, U)},
    {"empty_file_no_lines_wanted", "", 1, 0, ASCII_IMAGE_NO_DATA_LINE, {}},
    {"header_lines_only", "# one\n* two\nthree # four", 2, 2, ASCII_IMAGE_NO_DATA_LINE, {U, U, U, U}},
    {"no_lines_wanted", "# h\n1 2\n", 2, 0, ASCII_IMAGE_OK, {}},
    {"fewer_lines_than_wanted", "1 2\n3 4\n", 2, 3, ASCII_IMAGE_SHORT_FILE, {1, 3, U, 2, 4, U}},
    {"more_lines_than_wanted", "1 2\n3 4\n5\n\x1A garbage", 2, 2, ASCII_IMAGE_OK, {1, 3, 2, 4}},
    {"field_missing_before_last", "1 2 3\n4\n", 3, 2, ASCII_IMAGE_MISSING_FIELD, {1, 4, 2, U, 3, U}},
    {"only_last_field_missing", "1 2 3\n4 5\n", 3, 2, ASCII_IMAGE_OK, {1, 4, 2, 5, 3, U}},
    {"extra_fields_ignored", "1 2 3 4 5\n", 2, 1, ASCII_IMAGE_OK, {1, 2}},
    {"one_field_line_of_delimiters", "1\n ,;: \n3\n", 1, 3, ASCII_IMAGE_OK, {1, U, 3}},
    {"fields_without_numbers", "a b\n-- .\n", 2, 2, ASCII_IMAGE_OK, {U, U, U, U}},
};
INSTANTIATE_TEST_SUITE_P(Statuses, ImageCase, testing::ValuesIn(k_statuses),
                         case_name);

// The length limit counts the LF and applies after CRLF has become LF: "1", 4093 spaces and the
// line end make 4095 bytes and stay one line, while 4094 spaces make 4096, so the LF alone becomes
// the next data line. Literals are split after an escape such as "\x1A" because a hex escape would
// take the digits after it as its own.
const image_case k_line_rules[] = {
    {"lone_cr_is_an_ordinary_byte", repeat("7\r", 3000), 1, 2, ASCII_IMAGE_OK, {7, 7}},
    {"lone_cr_lines_are_cut", repeat("7\r", 3000), 1, 3, ASCII_IMAGE_SHORT_FILE, {7, 7, U}},
    {"cr_cr_lf_keeps_one_cr", "1\r\r\n2\r\n", 1, 2, ASCII_IMAGE_OK, {1, 2}},
    {"last_byte_cr", "1\n2\r", 1, 2, ASCII_IMAGE_OK, {1, 2}},
    {"eof_byte_ends_input", "1\n2\x1A" "3\n4\n", 1, 3, ASCII_IMAGE_SHORT_FILE, {1, 2, U}},
    {"eof_byte_starts_line", "1\n\x1A" "2\n", 1, 2, ASCII_IMAGE_SHORT_FILE, {1, U}},
    {"eof_byte_before_data", "# h\n\x1A" "1\n", 1, 1, ASCII_IMAGE_NO_DATA_LINE, {U}},
    {"line_of_4095_bytes", "1" + std::string(4093, ' ') + "\n2 3\n", 2, 2, ASCII_IMAGE_OK, {1, 2, U, 3}},
    {"line_of_4096_bytes_is_cut", "1" + std::string(4094, ' ') + "\n2 3\n", 2, 3, ASCII_IMAGE_OK,
     {1, U, 2, U, U, 3}},
    {"crlf_line_of_4095_translated_bytes", "1" + std::string(4093, ' ') + "\r\n2 3\n", 2, 2, ASCII_IMAGE_OK,
     {1, 2, U, 3}},
    {"crlf_line_of_4096_translated_bytes", "1" + std::string(4094, ' ') + "\r\n2 3\n", 2, 3, ASCII_IMAGE_OK,
     {1, U, 2, U, U, 3}},
    {"long_header_rest_is_data", "#" + std::string(5000, 'a') + "\n5\n", 1, 2, ASCII_IMAGE_OK, {U, 5}},
    {"long_header_rest_with_marker", "#" + std::string(4094, 'a') + "#b\n5\n", 1, 1, ASCII_IMAGE_OK, {5}},
    {"delimiters_line_ends_header", "# h\n ,;:\n1\n", 1, 2, ASCII_IMAGE_OK, {U, 1}},
    {"blank_line_in_data", "1\n\n3\n", 1, 3, ASCII_IMAGE_OK, {1, U, 3}},
    {"markers_in_data_lines", "1 2\n#3 4\n*5 6\n", 2, 3, ASCII_IMAGE_OK, {1, U, U, 2, 4, 6}},
    {"delimiter_before_lf_adds_field", "1 \n", 3, 1, ASCII_IMAGE_OK, {1, U, U}},
    {"no_delimiter_before_lf", "1\n", 3, 1, ASCII_IMAGE_MISSING_FIELD, {1, U, U}},
    {"tab_is_no_delimiter", "1\t2 3\n", 2, 1, ASCII_IMAGE_OK, {1, 3}},
    {"leading_and_repeated_delimiters", ",,1,;: 2\n", 2, 1, ASCII_IMAGE_OK, {1, 2}},
    {"zero_byte_hides_rest_of_line", std::string("1 2\0 3 4\n5 6 7\n", 15), 3, 2, ASCII_IMAGE_OK,
     {1, 5, 2, 6, U, 7}},
    {"zero_byte_hides_header_marker", std::string("x\0#\n1\n", 6), 1, 1, ASCII_IMAGE_OK, {U}},
    {"zero_byte_first_gives_no_field", std::string("\0" "1 2\n", 5), 1, 1, ASCII_IMAGE_OK, {U}},
    {"byte_order_mark_is_field_bytes", "\xEF\xBB\xBF" "1 2\n", 2, 1, ASCII_IMAGE_OK, {U, 2}},
    {"last_line_without_lf", "1 2\n3 4", 2, 2, ASCII_IMAGE_OK, {1, 3, 2, 4}},
    {"bytes_above_0x7f_are_field_bytes", "\xA0" "5 \xFF 6\n", 2, 1, ASCII_IMAGE_OK, {U, U}},
    {"signed_zeros_and_range", "-0 1e400 -1e400 1e-400 -1e-400\n", 5, 1, ASCII_IMAGE_OK,
     {-0.0, HUGE_VAL, -HUGE_VAL, 0.0, -0.0}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(LineRules, ImageCase, testing::ValuesIn(k_line_rules), case_name);

TEST(OpenFailure, LeavesValuesUntouched) {
    const quor_test::temp_folder folder;
    double values[2] = {U, U};
    const std::string missing = folder.path() + "/missing.txt";
    // The cast gives the braced list one element type, which a bare nullptr would break. The
    // folder is among the paths because opening one for reading can succeed on POSIX systems and
    // fail only at the first read.
    for (const char *path : {static_cast<const char *>(nullptr), "", missing.c_str(), folder.path().c_str()}) {
        EXPECT_EQ(read_ascii_image(path, 1, 1, 0, 2, 1, values), ASCII_IMAGE_OPEN_FAILED) << (path ? path : "null");
    }
    expect_values({values[0], values[1]}, {U, U});
}

// Splits three fields and six lines in different ways, negative parts included: 5 - 1 - 1 is 3 and
// -2 * -3 is 6, so the planes have to come out the same for each shape.
TEST(Shape, OnlySumAndProductCount) {
    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", "1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n16 17 18\n");
    const std::vector<double> planes = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};
    struct shape {
        std::int32_t field_counts[3];
        std::int32_t extents[2];
    };
    for (const shape &s : {shape{{3, 0, 0}, {6, 1}}, shape{{1, 1, 1}, {2, 3}}, shape{{0, 2, 1}, {3, 2}},
                           shape{{5, -1, -1}, {-2, -3}}, shape{{-1, 4, 0}, {-6, -1}}}) {
        SCOPED_TRACE(testing::Message() << "fields " << s.field_counts[0] << ", " << s.field_counts[1] << ", "
                                        << s.field_counts[2] << "; extents " << s.extents[0] << ", " << s.extents[1]);
        std::vector<double> values(18, U);
        EXPECT_EQ(read_ascii_image(path.c_str(), s.field_counts[0], s.field_counts[1], s.field_counts[2], s.extents[0],
                                   s.extents[1], values.data()),
                  ASCII_IMAGE_OK);
        expect_values(values, planes);
    }
}

// Products of 0 and -3 both mean no lines. The header lines are still read through to the first
// data line, which is why the two files differ in status.
TEST(Shape, NoLinesWantedTouchesNothing) {
    const quor_test::temp_folder folder;
    const std::string data = folder.write("data.txt", "# h\n1 2\n");
    const std::string headers = folder.write("headers.txt", "# h\n");
    double canary[4] = {U, U, U, U};
    for (const auto &extents : {std::pair{0, 5}, std::pair{-1, 3}, std::pair{4, 0}}) {
        SCOPED_TRACE(testing::Message() << "extents " << extents.first << ", " << extents.second);
        EXPECT_EQ(read_ascii_image(data.c_str(), 2, 0, 0, extents.first, extents.second, canary), ASCII_IMAGE_OK);
        EXPECT_EQ(read_ascii_image(headers.c_str(), 2, 0, 0, extents.first, extents.second, canary),
                  ASCII_IMAGE_NO_DATA_LINE);
        // values need not point anywhere
        EXPECT_EQ(read_ascii_image(data.c_str(), 2, 0, 0, extents.first, extents.second, nullptr), ASCII_IMAGE_OK);
    }
    expect_values({canary, canary + 4}, {U, U, U, U});
}

// The field counts add up to 0 and then to -3; with no field to miss, the status depends on the
// lines alone: two wanted of two, then three wanted of two.
TEST(Shape, NoFieldsWantedStillCountsLines) {
    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", "1 2\n3 4\n");
    double canary[4] = {U, U, U, U};
    EXPECT_EQ(read_ascii_image(path.c_str(), 1, -1, 0, 2, 1, canary), ASCII_IMAGE_OK);
    EXPECT_EQ(read_ascii_image(path.c_str(), 0, 0, -3, 3, 1, canary), ASCII_IMAGE_SHORT_FILE);
    expect_values({canary, canary + 4}, {U, U, U, U});
}

TEST(Repeat, SameCallSameResult) {
    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", k_sample_header + k_sample_data);
    const auto first = read_image(path, 3, 4);
    const auto second = read_image(path, 3, 4);
    // The two results are compared only with each other, so state kept from the first call would
    // show; the "sample" row checks the values themselves.
    EXPECT_EQ(first.status, second.status);
    expect_values(second.values, first.values);
}

} // namespace
