// SPDX-License-Identifier: MIT
// The indexed reading of runs of whole lines (a field index, the batch
// kernels where the processor has them) against the reading in turn, on
// random files that mix the short plain numbers the kernels value with
// everything they must leave alone or that ends the indexed road: long and
// exponent numbers, words, missing and extra fields, leading, trailing and
// repeated delimiters, blank lines, carriage returns, zero bytes, lines
// longer than a mask and longer than the line limit. The same status and
// the same bits in every slot, whatever the counts asked for.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "read_image.h"
#include "support/bits.h"
#include "support/image_files.h"

namespace {

using quor_test::bits_of;

std::string random_field(std::mt19937_64 &random) {
    static const char *const k_words[] = {"-",
                                          ".",
                                          "+.5",
                                          "-.5",
                                          "5.",
                                          "12abc",
                                          "1e5",
                                          "-0",
                                          "0.000",
                                          "1.5.3",
                                          "3.43052704540382e-08",
                                          "-0.00026583553044967666",
                                          "1286",
                                          "\t7",
                                          "x"};
    const std::uint64_t kind = random() % 10;
    if (kind < 3) {
        return std::to_string(random() % 10000);
    }
    if (kind < 6) {
        std::string text = (random() % 2 == 0 ? "-" : "") + std::to_string(random() % 1000) + ".";
        const int fraction = static_cast<int>(random() % 5);
        for (int d = 0; d < fraction; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        return text;
    }
    if (kind < 8) {
        return std::to_string(static_cast<double>(random() % 1000000007) / 7.0e3);
    }
    return k_words[random() % (sizeof k_words / sizeof k_words[0])];
}

std::string random_delimiters(std::mt19937_64 &random) {
    static const char k_delimiters[] = " ,;:";
    std::string text(1, k_delimiters[random() % 4]);
    while (random() % 5 == 0) {
        text += k_delimiters[random() % 4];
    }
    return text;
}

// Lines of mostly `fields` fields, with the rarer lines a reader must get
// right; `oddity` (0 to 1000) says how often.
std::string random_file(std::mt19937_64 &random, int fields, std::size_t size, int oddity) {
    std::string text = "# x y z\n";
    while (text.size() < size) {
        const bool odd = static_cast<int>(random() % 1000) < oddity;
        const std::uint64_t kind = odd ? random() % 9 : 9;
        std::string line;
        if (kind == 0) {
            line = ""; // blank
        } else if (kind == 1) {
            line = std::string(80 + random() % 40, ' ') + "1 2 3 4 5 6 7 8 9"; // beyond one mask
        } else if (kind == 2) {
            line = std::string(4100, '7'); // beyond the line limit
        } else {
            const int count = kind == 3 ? fields - 1 - static_cast<int>(random() % 2) : kind == 4 ? fields + 2 : fields;
            if (kind == 5) {
                line += random_delimiters(random);
            }
            for (int j = 0; j < count; ++j) {
                line += (j == 0 ? "" : random_delimiters(random)) + random_field(random);
            }
            if (kind == 6) {
                line += random_delimiters(random);
            }
            if (kind == 7) {
                line.insert(random() % (line.size() + 1), 1, random() % 2 == 0 ? '\0' : '\r');
            }
            if (kind == 8) {
                line += std::string(70, ' ') + "9";
            }
        }
        text += line + (random() % 4 == 0 ? "\r\n" : "\n");
    }
    return text;
}

struct outcome {
    std::int32_t status;
    std::vector<std::uint64_t> bits;
};

outcome read_with(const std::string &path, std::int32_t fields, std::int32_t lines, int runs_before_choice) {
    std::vector<double> values(static_cast<std::size_t>(fields) * static_cast<std::size_t>(lines),
                               quor_test::untouched());
    const std::int32_t status =
        quor::read_image(path.c_str(), fields, 0, 0, lines, 1, values.data(), runs_before_choice);
    outcome result{status, {}};
    for (const double value : values) {
        result.bits.push_back(bits_of(value));
    }
    return result;
}

void expect_same_reading(const std::string &path, std::int32_t fields, std::int32_t lines) {
    const outcome in_turn = read_with(path, fields, lines, quor::k_no_kernel_choice);
    const outcome indexed = read_with(path, fields, lines, 1);
    const outcome exported = read_with(path, fields, lines, quor::k_runs_before_kernel_choice);
    ASSERT_EQ(indexed.status, in_turn.status) << fields << " fields, " << lines << " lines";
    ASSERT_EQ(exported.status, in_turn.status);
    for (std::size_t k = 0; k < in_turn.bits.size(); ++k) {
        ASSERT_EQ(indexed.bits[k], in_turn.bits[k]) << "slot " << k << " of " << fields << " x " << lines;
        ASSERT_EQ(exported.bits[k], in_turn.bits[k]) << "slot " << k;
    }
}

TEST(IndexedReading, RegularFilesReadAsInTurn) {
    quor_test::temp_folder folder;
    std::mt19937_64 random(2718);
    for (const int fields : {1, 2, 3, 4, 8}) {
        const std::string path = folder.write("regular.txt", random_file(random, fields, 300000, 0));
        for (const std::int32_t lines : {1, 7, 8, 9, 1000, 20000, 1 << 20}) {
            expect_same_reading(path, fields, lines);
        }
    }
}

TEST(IndexedReading, OddLinesReadAsInTurn) {
    quor_test::temp_folder folder;
    std::mt19937_64 random(31415);
    for (int round = 0; round < 60; ++round) {
        const int fields = 1 + static_cast<int>(random() % 9);
        const int oddity = round % 3 == 0 ? 2 : round % 3 == 1 ? 30 : 300;
        const std::string path = folder.write("odd.txt", random_file(random, fields, 40000 + random() % 40000, oddity));
        for (const std::int32_t asked : {fields - 1, fields, fields + 1}) {
            if (asked > 0) {
                expect_same_reading(path, asked, 1 << 16);
            }
        }
    }
}

} // namespace
