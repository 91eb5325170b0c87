// SPDX-License-Identifier: MIT
// Random files and random counts on arrays of exactly the size the counts
// describe, placed against pages of no access: a store past the array's end
// faults, a store before it changes a sentinel. Counts are small, zero,
// negative, beyond what the file holds, or beyond any real array (then the
// array is a small one with a long stretch of no access after it, where a
// store would land). Every slot is checked against the rule: it holds a
// number exactly when the format model converts its field and that field
// starts with one; it keeps the sentinel otherwise. The same call read in
// parts by the parallel library's steps (1 to 6 parts) gives the same
// status and the same bits, on an array of its own between the same
// guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "support/address_region.h"
#include "support/bits.h"
#include "support/format_model.h"
#include "support/image_files.h"
#include "support/parallel_steps.h"

namespace {

// Lines of 0 to 5 fields: numbers, words, signs and points alone, runs of
// delimiters, blank and header-like lines, CR LF, now and then 0x1A.
std::string random_image(std::mt19937 &random) {
    static const char *const k_fields[] = {"1",   "-2.5", "+.5e3", "7e-400", "1e999", "x",
                                           "-",   ".",    "+e1",   "0x10",   "\t3",   "12345678901234567890",
                                           "nan", "4.",   "--1",   "9#"};
    static const char *const k_gaps[] = {" ", ",", ";", ":", "  ", ", ", "\t"};
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
        switch (random() % 10) {
        case 0:
            text += "# header";
            break;
        case 1:
            break; // blank
        default: {
            const int fields = static_cast<int>(random() % 6);
            if (random() % 4 == 0) {
                text += k_gaps[random() % 7];
            }
            for (int j = 0; j < fields; ++j) {
                if (j > 0) {
                    text += k_gaps[random() % 7];
                }
                text += k_fields[random() % 16];
            }
        }
        }
        text += random() % 5 == 0 ? "\r\n" : "\n";
        if (random() % 40 == 0) {
            text += '\x1a';
        }
    }
    if (random() % 4 == 0 && !text.empty()) {
        text.pop_back(); // no line feed at the end
    }
    return text;
}

struct counts {
    std::int32_t fields[3];
    std::int32_t extents[2];
    bool impossible; // no real array can have them
};

// The file's lines hold at most 5 fields, so a store of a field after the
// sixth cannot come: an impossible count's array needs no more guard than
// six planes.
constexpr std::int32_t k_far_lines = std::int32_t{1} << 20;
constexpr std::size_t k_far_guard = std::size_t{6} * k_far_lines * sizeof(double);

counts random_counts(std::mt19937 &random) {
    counts c{};
    if (random() % 8 == 0) {
        // 2^k fields of 2^20 lines, the extents' signs at random: 2^44 to
        // 2^50 slots (2^34 and up on a 32-bit target, whose addresses wrap).
        const int bits =
            sizeof(void *) == 8 ? 24 + static_cast<int>(random() % 7) : 14 + static_cast<int>(random() % 6);
        c.fields[0] = std::int32_t{1} << bits;
        const bool negative = random() % 2 == 0;
        c.extents[0] = negative ? -(k_far_lines >> 5) : k_far_lines >> 5;
        c.extents[1] = negative ? -32 : 32;
        c.impossible = true;
        return c;
    }
    for (std::int32_t &field : c.fields) {
        field = static_cast<std::int32_t>(random() % 5) - 1 - (random() % 6 == 0 ? 1 : 0);
    }
    for (std::int32_t &extent : c.extents) {
        extent = static_cast<std::int32_t>(random() % 10) - 2;
    }
    return c;
}

TEST(GuardPages, RandomCallsStoreOnlyWhereTheRuleAllows) {
    std::mt19937 random(20261224);
    const quor_test::temp_folder folder;
    const double sentinel = quor_test::untouched();
    int checked = 0;
    for (int file = 0; file < 1500; ++file) {
        const std::string bytes = random_image(random);
        const std::string path = folder.write("image.txt", bytes);
        for (int call = 0; call < 10; ++call) {
            const counts c = random_counts(random);
            const std::int64_t fields = std::int64_t{c.fields[0]} + c.fields[1] + c.fields[2];
            const std::int64_t lines = std::int64_t{c.extents[0]} * c.extents[1];
            const bool stores = fields > 0 && lines > 0 && !c.impossible;
            const std::size_t slots = stores ? static_cast<std::size_t>(fields * lines) : c.impossible ? 4 : 0;
            quor_test::guarded_array array(slots, c.impossible ? k_far_guard : 0);
            ASSERT_TRUE(array.ok());
            if (c.impossible &&
                !quor_test::beyond_user_addresses(array.values(), static_cast<std::uint64_t>(fields * lines) * 8)) {
                continue; // such an array could exist on this processor
            }
            array.fill(sentinel);
            const bool null_values = random() % 8 == 0;
            const std::int32_t status =
                read_ascii_image(path.c_str(), c.fields[0], c.fields[1], c.fields[2], c.extents[0], c.extents[1],
                                 null_values ? nullptr : array.values());
            const quor_model::model_result model = quor_model::model_read(bytes, fields, lines);
            const std::string what = "file " + std::to_string(file) + " call " + std::to_string(call) + ": " +
                                     std::to_string(fields) + " fields, " + std::to_string(lines) + " lines";
            ASSERT_EQ(status, model.status) << what;
            std::vector<bool> number(slots, false);
            if (stores && !null_values) {
                for (const quor_model::model_field &f : model.fields) {
                    if (quor_model::starts_with_number(model.text_of(f))) {
                        number[static_cast<std::size_t>(f.field * lines + f.line)] = true;
                    }
                }
            }
            for (std::size_t k = 0; k < slots; ++k) {
                const double value = array.values()[k];
                if (number[k]) {
                    ASSERT_FALSE(quor_test::is_untouched(value)) << what << ": slot " << k << " not written";
                } else {
                    ASSERT_TRUE(quor_test::is_untouched(value)) << what << ": slot " << k << " written, " << value;
                }
            }
            ASSERT_TRUE(array.slack_untouched()) << what << ": written before the array";
            quor_test::guarded_array parted(slots, c.impossible ? k_far_guard : 0);
            ASSERT_TRUE(parted.ok());
            parted.fill(sentinel);
            const int part_count = 1 + static_cast<int>(random() % 6);
            const std::int32_t parted_status = quor_test::read_by_steps(
                path.c_str(), c.fields, c.extents, null_values ? nullptr : parted.values(), part_count, 2);
            ASSERT_EQ(parted_status, status) << what << " in " << part_count << " parts";
            for (std::size_t k = 0; k < slots; ++k) {
                ASSERT_EQ(quor_test::bits_of(parted.values()[k]), quor_test::bits_of(array.values()[k]))
                    << what << " in " << part_count << " parts: slot " << k;
            }
            ASSERT_TRUE(parted.slack_untouched()) << what << " in parts: written before the array";
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000);
}

} // namespace
