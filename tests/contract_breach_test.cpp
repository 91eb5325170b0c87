// SPDX-License-Identifier: MIT
// Calls that break the caller's side of the contract: sums of field counts
// and products of extents beyond 32 bits, counts no real array can have,
// extreme and negative counts, and a NULL array. Each must give the
// documented status, without undefined behaviour, and write no slot beyond
// those its file can fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "support/address_region.h"
#include "support/image_files.h"

namespace {

constexpr std::int32_t k_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t k_min = std::numeric_limits<std::int32_t>::min();
using quor_test::U;

struct breach_case {
    const char *name;
    std::int32_t field_counts[3];
    std::int32_t extents[2];
    std::string bytes;
    std::int32_t status;
    // The first slots of the array where the counts' array fits the address
    // space; every other slot of it must stay untouched. The array is far
    // smaller than the counts describe, but no call can reach further into
    // it than these.
    std::vector<double> first_slots;
};

void PrintTo(const breach_case &c, std::ostream *out) { *out << c.name; }

const std::string k_three_lines = "# h\n1 2 3\n4 5 6\n7 8 9\n";

const breach_case k_cases[] = {
    // The exact sum is 2 although the first two counts overflow 32 bits.
    {"SumCrossing32Bits", {k_max, 1, k_min + 2}, {3, 1}, k_three_lines, ASCII_IMAGE_OK, {1, 4, 7, 2, 5, 8}},
    // 2^32 fields (0 if the sum wrapped): beyond 32 bits nothing is stored;
    // the missing fourth field of line 0 ends the call.
    {"SumOf2To32Fields", {k_max, k_max, 2}, {1, 1}, k_three_lines, ASCII_IMAGE_MISSING_FIELD, {}},
    {"ThreeMaximalCounts", {k_max, k_max, k_max}, {1, 1}, k_three_lines, ASCII_IMAGE_MISSING_FIELD, {}},
    {"NegativeSum", {k_min, k_min, k_min}, {3, 1}, k_three_lines, ASCII_IMAGE_OK, {}},
    {"NegativeSumShortFile", {k_min, 0, 0}, {4, 1}, k_three_lines, ASCII_IMAGE_SHORT_FILE, {}},
    {"ZeroSumOfExtremes", {k_min, k_max, 1}, {3, 1}, k_three_lines, ASCII_IMAGE_OK, {}},
    // 2^31 lines (negative if the product wrapped): nothing is stored, and
    // the three lines there are make the file short.
    {"ProductOf2To31Lines", {1, 0, 0}, {k_min, -1}, k_three_lines, ASCII_IMAGE_SHORT_FILE, {}},
    // 2^32 lines (0 if the product wrapped).
    {"ProductOf2To32Lines", {1, 0, 0}, {65536, 65536}, k_three_lines, ASCII_IMAGE_SHORT_FILE, {}},
    // 2^62 lines: no array can be that large, so nothing is stored, but the
    // lines are read and counted all the same.
    {"ProductOf2To62Lines", {1, 0, 0}, {k_min, k_min}, k_three_lines, ASCII_IMAGE_SHORT_FILE, {}},
    {"MaximalEverything", {k_max, k_max, k_max}, {k_max, k_max}, k_three_lines, ASCII_IMAGE_MISSING_FIELD, {}},
    // 2^60 slots: 8 * 2^60 bytes is one byte beyond what can be addressed.
    {"JustBeyondAddressable", {1 << 30, 0, 0}, {1 << 30, 1}, k_three_lines, ASCII_IMAGE_MISSING_FIELD, {}},
    {"NegativeTimesNegative", {1, 0, 0}, {-3, -1}, k_three_lines, ASCII_IMAGE_OK, {1, 4, 7}},
    {"NegativeExtentsFullShape", {2, 1, 0}, {-1, -3}, k_three_lines, ASCII_IMAGE_OK, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
    {"ThreeFieldsOf2To62Lines", {3, 0, 0}, {k_min, k_min}, k_three_lines, ASCII_IMAGE_SHORT_FILE, {}},
    {"ZeroTimesMinimal", {1, 1, 1}, {k_min, 0}, k_three_lines, ASCII_IMAGE_OK, {}},
    {"NegativeProduct", {1, 1, 1}, {k_max, -1}, k_three_lines, ASCII_IMAGE_OK, {}},
    {"NegativeProductNoDataLine", {1, 1, 1}, {k_min, 1}, "# only\n", ASCII_IMAGE_NO_DATA_LINE, {}},
};

class ContractBreach : public testing::TestWithParam<breach_case> {};

// Whether an array of fields * lines doubles fits the address space: when it
// does not (2^32 slots on a 32-bit target), no array is that large and the
// call stores nothing.
bool addressable(const breach_case &c) {
    const std::int64_t fields = std::int64_t{c.field_counts[0]} + c.field_counts[1] + c.field_counts[2];
    const std::int64_t lines = std::int64_t{c.extents[0]} * c.extents[1];
    const std::int64_t max_slots = PTRDIFF_MAX / static_cast<std::int64_t>(sizeof(double));
    return fields <= 0 || lines <= 0 || lines <= max_slots / fields;
}

TEST_P(ContractBreach, GivesTheStatusAndStaysInTheSlots) {
    const breach_case &c = GetParam();
    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", c.bytes);
    constexpr std::size_t k_slots = 64;
    std::vector<double> values(k_slots, quor_test::untouched());
    const std::int32_t status = read_ascii_image(path.c_str(), c.field_counts[0], c.field_counts[1], c.field_counts[2],
                                                 c.extents[0], c.extents[1], values.data());
    EXPECT_EQ(status, c.status);
    for (std::size_t k = 0; k < k_slots; ++k) {
        const bool expected_untouched =
            !addressable(c) || k >= c.first_slots.size() || quor_test::is_untouched(c.first_slots[k]);
        if (expected_untouched) {
            EXPECT_TRUE(quor_test::is_untouched(values[k])) << "slot " << k << " = " << values[k];
        } else {
            EXPECT_EQ(values[k], c.first_slots[k]) << "slot " << k;
        }
    }
    // Without an array the call reads the same and stores nothing.
    EXPECT_EQ(read_ascii_image(path.c_str(), c.field_counts[0], c.field_counts[1], c.field_counts[2], c.extents[0],
                               c.extents[1], nullptr),
              c.status);
}

INSTANTIATE_TEST_SUITE_P(Counts, ContractBreach, testing::ValuesIn(k_cases),
                         [](const testing::TestParamInfo<breach_case> &param_info) { return param_info.param.name; });

// values == NULL with positive counts: the file is read and checked exactly
// as with an array, whatever the outcome.
TEST(NullValues, SameStatusAsWithAnArray) {
    const quor_test::temp_folder folder;
    struct file_case {
        std::string bytes;
        std::int32_t status;
    };
    const file_case cases[] = {
        {"# h\n1 2\n3 4\n", ASCII_IMAGE_OK},
        {"1 2\n", ASCII_IMAGE_SHORT_FILE},
        {"1 2\n3\n", ASCII_IMAGE_OK}, // a missing last field is accepted
        {"1 2 3\n\n", ASCII_IMAGE_OK},
        {"# h\n", ASCII_IMAGE_NO_DATA_LINE},
        {"1 2\n\x1A"
         "3 4\n",
         ASCII_IMAGE_SHORT_FILE},
    };
    int index = 0;
    for (const file_case &c : cases) {
        const std::string path = folder.write("f" + std::to_string(index++), c.bytes);
        double values[4];
        EXPECT_EQ(read_ascii_image(path.c_str(), 2, 0, 0, 2, 1, values), c.status) << c.bytes;
        EXPECT_EQ(read_ascii_image(path.c_str(), 2, 0, 0, 2, 1, nullptr), c.status) << c.bytes;
        EXPECT_EQ(read_ascii_image(path.c_str(), 1, 1, 0, 1, 2, nullptr), c.status) << c.bytes;
    }
    const std::string missing = folder.write("missing", "1 2 3\n4\n");
    EXPECT_EQ(read_ascii_image(missing.c_str(), 3, 0, 0, 2, 1, nullptr), ASCII_IMAGE_MISSING_FIELD);
    EXPECT_EQ(read_ascii_image((folder.path() + "/absent").c_str(), 3, 0, 0, 2, 1, nullptr), ASCII_IMAGE_OPEN_FAILED);
    EXPECT_EQ(read_ascii_image(nullptr, 3, 0, 0, 2, 1, nullptr), ASCII_IMAGE_OPEN_FAILED);
}

} // namespace

// Counts of about 2^44 to 2^59 slots given with an array of 4 doubles. Line 0
// of the file "1 2\n" puts its field 1 at slot data_line_count, far past the
// array, where a page of another owner is mapped: no real array can have
// such counts (they reach past the user address space), so the call must
// store nothing, there or in the array, and give the status it gives with
// values == NULL. On 32-bit targets the line count is chosen so that the
// slot's address wraps around to 2 MiB past the array.
constexpr bool k_wide_pointers = sizeof(void *) == 8;
constexpr std::int32_t k_far_lines = k_wide_pointers ? std::int32_t{1} << 30 : (std::int32_t{1} << 29) + (1 << 18);

// Bytes from the array to field 1 of line 0, as the address arithmetic of
// the target gives them.
constexpr std::size_t k_far_offset = static_cast<std::size_t>(sizeof(double) * static_cast<std::uint64_t>(k_far_lines));

struct far_case {
    const char *name;
    int slot_bits; // about 2^slot_bits slots
};

void PrintTo(const far_case &c, std::ostream *out) { *out << c.name; }

class ImpossibleCounts : public testing::TestWithParam<far_case> {};

TEST_P(ImpossibleCounts, StoreNothingAnywhere) {
    const far_case &c = GetParam();
    const auto fields = static_cast<std::int32_t>((std::uint64_t{1} << c.slot_bits) / k_far_lines);
    const std::size_t page = quor_test::page_size();
    quor_test::address_region region(k_far_offset + 2 * page);
    ASSERT_NE(region.base(), nullptr) << "cannot reserve " << region.size() << " bytes";
    ASSERT_TRUE(region.open_pages(0, page));
    ASSERT_TRUE(region.open_pages(k_far_offset, page));
    auto *array = reinterpret_cast<double *>(region.base());
    auto *foreign = reinterpret_cast<double *>(region.base() + k_far_offset);
    const std::size_t page_slots = page / sizeof(double);
    std::fill(array, array + page_slots, quor_test::untouched());
    std::fill(foreign, foreign + page_slots, quor_test::untouched());

    // Only where the counts reach past every address the array can be part of.
    if (!quor_test::beyond_user_addresses(array, sizeof(double) * static_cast<std::uint64_t>(fields) * k_far_lines)) {
        GTEST_SKIP() << "such an array could exist on this processor";
    }

    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", "1 2\n");
    const std::int32_t without_array = read_ascii_image(path.c_str(), fields, 0, 0, k_far_lines, 1, nullptr);
    EXPECT_EQ(without_array, ASCII_IMAGE_MISSING_FIELD);
    EXPECT_EQ(read_ascii_image(path.c_str(), fields, 0, 0, k_far_lines, 1, array), without_array);
    for (std::size_t k = 0; k < page_slots; ++k) {
        ASSERT_TRUE(quor_test::is_untouched(array[k])) << "array slot " << k << " = " << array[k];
        ASSERT_TRUE(quor_test::is_untouched(foreign[k])) << "foreign slot " << k << " = " << foreign[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, ImpossibleCounts,
                         testing::Values(far_case{"About2To44", 44}, far_case{"About2To46", 46},
                                         far_case{"About2To50", 50}, far_case{"About2To59", 59}),
                         [](const testing::TestParamInfo<far_case> &param_info) { return param_info.param.name; });

// The largest array the counts allow, 2^31 - 1 lines of 2 fields (32 GiB),
// is real on a large machine: its last line's slots must be written. Only
// the pages the file fills are backed by memory.
TEST(LargestArray, IsWrittenAtBothEnds) {
    if (!k_wide_pointers) {
        GTEST_SKIP() << "no 32 GiB array in a 32-bit process";
    }
    constexpr std::int32_t k_lines = std::numeric_limits<std::int32_t>::max();
    constexpr std::size_t k_slots = std::size_t{2} * k_lines;
    quor_test::address_region region(k_slots * sizeof(double));
    ASSERT_NE(region.base(), nullptr) << "cannot reserve " << region.size() << " bytes";
    const std::size_t plane_1 = k_lines * sizeof(double);
    ASSERT_TRUE(region.open_pages(0, sizeof(double)));
    ASSERT_TRUE(region.open_pages(plane_1, sizeof(double)));
    auto *values = reinterpret_cast<double *>(region.base());
    values[0] = quor_test::untouched();
    values[k_lines] = quor_test::untouched();

    const quor_test::temp_folder folder;
    const std::string path = folder.write("image.txt", "1 2\n");
    EXPECT_EQ(read_ascii_image(path.c_str(), 1, 1, 0, k_lines, 1, values), ASCII_IMAGE_SHORT_FILE);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[k_lines], 2.0);
}
