// SPDX-License-Identifier: MIT
// The inspection library through its C interface, as a host calls it: the
// versioned struct, the words of every kind, where a read fails, and the
// files that must not hang or crash the caller (a device that never ends,
// a file truncated while it is inspected).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quor_ascii_image_inspection.h"
#include "support/image_files.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

ascii_image_inspection inspect_file(const std::string &path) {
    ascii_image_inspection result{};
    result.struct_size = sizeof result;
    EXPECT_EQ(inspect_ascii_image(path.c_str(), &result), ASCII_IMAGE_INSPECTION_OK) << path;
    return result;
}

TEST(InspectionLibrary, FillsTheStructTheCallerSizes) {
    const quor_test::temp_folder folder;
    const std::string path = folder.write("sample.txt", "# x y\n1 2\n3 4\n");
    // Too small, or no struct at all: nothing is written.
    ascii_image_inspection small{};
    small.struct_size = ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1 - 8;
    small.lines = 77;
    EXPECT_EQ(inspect_ascii_image(path.c_str(), &small), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
    EXPECT_EQ(small.lines, 77U);
    EXPECT_EQ(inspect_ascii_image(path.c_str(), nullptr), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
    // A caller of a later version: its bytes past this version's are zeroed,
    // and struct_size says how many were filled.
    struct {
        ascii_image_inspection known;
        unsigned char later[24];
    } larger{};
    std::memset(&larger, 0xA5, sizeof larger);
    larger.known.struct_size = sizeof larger;
    ASSERT_EQ(inspect_ascii_image(path.c_str(), &larger.known), ASCII_IMAGE_INSPECTION_OK);
    EXPECT_EQ(larger.known.struct_size, sizeof(ascii_image_inspection));
    EXPECT_EQ(larger.known.lines, 3U);
    EXPECT_EQ(larger.known.advice, ASCII_IMAGE_ADVICE_READS_ALL);
    EXPECT_EQ(larger.known.suggested_fields_per_line, 2U);
    EXPECT_EQ(larger.known.suggested_data_line_count, 2U);
    for (const unsigned char byte : larger.later) {
        EXPECT_EQ(byte, 0);
    }
    // A caller of the first version gets its members, and no later ones.
    ascii_image_inspection first{};
    first.struct_size = ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1;
    first.fixed_fields_per_line = 77;
    ASSERT_EQ(inspect_ascii_image(path.c_str(), &first), ASCII_IMAGE_INSPECTION_OK);
    EXPECT_EQ(first.struct_size, ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1);
    EXPECT_EQ(first.suggested_data_line_count, 2U);
    EXPECT_EQ(first.fixed_fields_per_line, 77U);
    ascii_image_inspection missing{};
    missing.struct_size = sizeof missing;
    EXPECT_EQ(inspect_ascii_image((folder.path() + "/none.txt").c_str(), &missing), ASCII_IMAGE_INSPECTION_OPEN_FAILED);
    EXPECT_EQ(inspect_ascii_image("", &missing), ASCII_IMAGE_INSPECTION_OPEN_FAILED);
}

TEST(InspectionLibrary, ListsMistakesInLineOrderWithTheirWords) {
    const quor_test::temp_folder folder;
    // A zero byte on line 4 is found before the tab on line 2 is known to
    // hide a number; the list is still in line order.
    const ascii_image_inspection facts =
        inspect_file(folder.write("order.txt", std::string("1 2 3\n4\t5 6\n7 8 9\n1 2 \0 3\n", 24)));
    ASSERT_EQ(facts.mistake_count, 2U);
    EXPECT_EQ(facts.mistakes[0].kind, ASCII_IMAGE_MISTAKE_TAB);
    EXPECT_EQ(facts.mistakes[0].first_line, 2U);
    EXPECT_EQ(facts.mistakes[1].kind, ASCII_IMAGE_MISTAKE_ZERO_BYTE);
    EXPECT_EQ(facts.mistakes[1].first_line, 4U);
    EXPECT_EQ(facts.blocking_kind, ASCII_IMAGE_MISTAKE_TAB);
    EXPECT_EQ(facts.blocking_line, 2U);
    for (int32_t kind = ASCII_IMAGE_MISTAKE_TAB; kind <= ASCII_IMAGE_MISTAKE_NOT_TEXT; ++kind) {
        EXPECT_STRNE(ascii_image_mistake_name(kind), "") << kind;
        EXPECT_STRNE(ascii_image_mistake_explanation(kind), "") << kind;
        EXPECT_STRNE(ascii_image_mistake_fix(kind), "") << kind;
    }
    EXPECT_STREQ(ascii_image_mistake_name(ASCII_IMAGE_MISTAKE_DECIMAL_COMMA), "decimal_comma");
    for (const int32_t unknown : {0, -1, ASCII_IMAGE_MISTAKE_NOT_TEXT + 1, 1000}) {
        EXPECT_STREQ(ascii_image_mistake_name(unknown), "");
        EXPECT_STREQ(ascii_image_mistake_explanation(unknown), "");
        EXPECT_STREQ(ascii_image_mistake_fix(unknown), "");
    }
}

// Cells a read does not take as a person sees them, and answers that did
// not add up: each names what it must, on the line it must.
struct cell_case {
    const char *name;
    std::string bytes;
    int32_t blocking_kind; // 0: none
    uint64_t blocking_line;
    uint64_t numbers;
};

TEST(InspectionLibrary, NamesCellsAReadMovesOrCuts) {
    const cell_case cases[] = {
        {"empty cell", "1,2,3,4\n5,6,,8\n9,10,11,12\n", ASCII_IMAGE_MISTAKE_EMPTY_CELL, 2, 11},
        {"empty cell between spaces", "1;2;3\n4; ;6\n", ASCII_IMAGE_MISTAKE_EMPTY_CELL, 2, 5},
        {"leading comma", "1,2,3\n,5,6\n", ASCII_IMAGE_MISTAKE_EMPTY_CELL, 2, 5},
        {"empty column of a comma file", "1,,3\n4,,6\n", ASCII_IMAGE_MISTAKE_EMPTY_CELL, 1, 4},
        {"delimiter runs of a file that mixes them", "4286,,1.97e-08:7.1e-08\n5870::5848;1\n1 :; 2 3\n", 0, 0, 9},
        {"run on a short line of a file that mixes them", "1;2 3\n4,,5\n6:7 8\n", ASCII_IMAGE_MISTAKE_EMPTY_CELL, 2, 8},
        {"hex", "1 2\n0xff0000 3\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"day month year", "1 2\n19-Sep-03 3\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"iso date", "1 2\n1990-01-01 3\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"range of years", "1 2\n1891-1900 3\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"Fortran exponent", "1 2\n1.5D3 3\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"bare exponent", "1 2\n3e 4\n", ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER, 2, 4},
        {"trailing empty cells", "1,2,3\n4,,\n", 0, 0, 4},
        {"byte-order mark and tab", "\xEF\xBB\xBF\t8\n3", ASCII_IMAGE_MISTAKE_UNMARKED_HEADER, 1, 2},
        {"nothing to read", std::string("a\0b\n", 4), 0, 0, 0},
        {"tab hiding nothing", "1\t\n2 \t3\n", 0, 0, 3},
        {"gzip", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10), ASCII_IMAGE_MISTAKE_NOT_TEXT, 1, 0},
    };
    const quor_test::temp_folder folder;
    for (const cell_case &c : cases) {
        SCOPED_TRACE(c.name);
        const ascii_image_inspection facts = inspect_file(folder.write("cells.txt", c.bytes));
        EXPECT_EQ(facts.blocking_kind, c.blocking_kind);
        EXPECT_EQ(facts.blocking_line, c.blocking_line);
        EXPECT_EQ(facts.numbers, c.numbers);
        EXPECT_EQ(facts.advice == ASCII_IMAGE_ADVICE_READS_ALL || facts.advice == ASCII_IMAGE_ADVICE_NOTHING_TO_READ,
                  c.blocking_kind == 0);
    }
}

struct failure_case {
    const char *bytes;
    int64_t fields_per_line;
    int64_t data_line_count;
    int32_t status;
    uint64_t data_line, line, fields, fields_needed;
};

TEST(InspectionLibrary, LocatesWhereAReadFails) {
    const failure_case cases[] = {
        // The sample of the format: line 6 has two fields, a read of 4 needs 3.
        {"# a\n* b\n1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n4;40\n", 3, 4, ASCII_IMAGE_OK, 0, 0, 0, 0},
        {"# a\n* b\n1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n4;40\n", 4, 4, ASCII_IMAGE_MISSING_FIELD, 3, 6, 2, 3},
        {"# a\n* b\n1 10 100\n2 ,, 20 ; 200 999\n3:30:300\n4;40\n", 3, 5, ASCII_IMAGE_SHORT_FILE, 4, 7, 0, 0},
        // A blank first data line: its lone line feed is its one field.
        {"# h\n\n1 2 3\n", 3, 2, ASCII_IMAGE_MISSING_FIELD, 0, 2, 1, 2},
        {"# h\n* only headers\n", 3, 2, ASCII_IMAGE_NO_DATA_LINE, 0, 0, 0, 0},
        {"1 2\n", 3, 0, ASCII_IMAGE_OK, 0, 0, 0, 0},
        {"1\n2\n", -5, 2, ASCII_IMAGE_OK, 0, 0, 0, 0},
    };
    const quor_test::temp_folder folder;
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = folder.write("image.txt", c.bytes);
        ascii_image_failure failure{};
        failure.struct_size = sizeof failure;
        ASSERT_EQ(locate_ascii_image_failure(path.c_str(), c.fields_per_line, c.data_line_count, &failure),
                  ASCII_IMAGE_INSPECTION_OK);
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.data_line, c.data_line);
        EXPECT_EQ(failure.line, c.line);
        EXPECT_EQ(failure.fields, c.fields);
        EXPECT_EQ(failure.fields_needed, c.fields_needed);
        // The read itself agrees on the status.
        if (c.fields_per_line > 0 && c.data_line_count > 0) {
            EXPECT_EQ(quor_test::read_image(path, static_cast<int32_t>(c.fields_per_line),
                                            static_cast<int32_t>(c.data_line_count))
                          .status,
                      c.status);
        }
    }
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    EXPECT_EQ(locate_ascii_image_failure("", 1, 1, &failure), ASCII_IMAGE_INSPECTION_OPEN_FAILED);
    failure.struct_size = 4;
    EXPECT_EQ(locate_ascii_image_failure("", 1, 1, &failure), ASCII_IMAGE_INSPECTION_BAD_STRUCT);
}

#if !defined(_WIN32)
// A pipe that never ends is read up to the input limit, and no counts come
// of it; a device of zero bytes is no text, and named so at once.
TEST(InspectionLibrary, StopsAtTheInputLimitOfADevice) {
    const ascii_image_inspection zeros = inspect_file("/dev/zero");
    EXPECT_EQ(zeros.advice, ASCII_IMAGE_ADVICE_NO_COUNTS);
    ASSERT_EQ(zeros.mistake_count, 1U);
    EXPECT_EQ(zeros.mistakes[0].kind, ASCII_IMAGE_MISTAKE_NOT_TEXT);
    std::FILE *const endless = popen("yes '1 2'", "r");
    ASSERT_NE(endless, nullptr);
    const ascii_image_inspection facts = inspect_file("/dev/fd/" + std::to_string(fileno(endless)));
    pclose(endless);
    EXPECT_EQ(facts.advice, ASCII_IMAGE_ADVICE_NO_COUNTS);
    EXPECT_EQ(facts.suggested_fields_per_line, 0U);
    ASSERT_GE(facts.mistake_count, 1U);
    EXPECT_EQ(facts.mistakes[facts.mistake_count - 1].kind, ASCII_IMAGE_MISTAKE_INPUT_LIMIT);
    EXPECT_GE(facts.lines * 4095, uint64_t{ASCII_IMAGE_INSPECTION_INPUT_LIMIT} - 4095);
}

// The file is read, not mapped: cut short while it is inspected, it only
// ends sooner. A cut shows only when it comes while the inspection runs:
// the inspection then saw more lines than the cut file holds and fewer than
// the whole. The cut comes later in each round, until one shows it.
TEST(InspectionLibrary, SurvivesAFileTruncatedWhileItIsInspected) {
    const std::string line = "1.5 2.25 3.125 4\n";
    constexpr std::uint64_t k_lines = 200000;
    std::string lines;
    for (std::uint64_t k = 0; k < k_lines; ++k) {
        lines += line;
    }
    const quor_test::temp_folder folder;
    bool cut_while_inspected = false;
    for (int round = 0; round < 60 && !cut_while_inspected; ++round) {
        const std::string path = folder.write("shrinking.txt", lines);
        const std::size_t cut_size = static_cast<std::size_t>(round % 4) * 1000;
        std::atomic<bool> started{false};
        std::thread cutter([&] {
            while (!started.load()) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100 * round));
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut_size)), 0);
        });
        started.store(true);
        const ascii_image_inspection facts = inspect_file(path);
        cutter.join();
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_LE(facts.lines, k_lines);
        // The cut file's lines, its last one cut short.
        const std::uint64_t cut_lines = (cut_size + line.size() - 1) / line.size();
        cut_while_inspected = facts.lines > cut_lines && facts.lines < k_lines;
    }
    EXPECT_TRUE(cut_while_inspected) << "no cut came while the file was inspected";
}
#endif

} // namespace
