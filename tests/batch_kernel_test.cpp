// SPDX-License-Identifier: MIT
// The batch kernels (kernel/batch_kernels.h): every set this build compiles
// against the portable one, on random stretches and lanes from a fixed seed
// and on a sweep of the short number's shapes; the portable one against a
// byte-at-a-time reference for the masks, and against the field conversion
// itself for every lane it values. A set the processor lacks is skipped.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/batch_kernel_sets.h"
#include "kernel/instruction_set.h"
#include "number/convert_field.h"
#include "number/power_of_five_table.h"
#include "support/bits.h"
#include "support/terminated_conversion.h"

namespace {

using quor::portable_batch_kernels;
using quor_test::bits_of;

// Bytes that matter to a stretch or a lane, digits most often.
const std::string k_alphabet = "0123456789012345678901234567890123456789.-+eE ,;:\n\r\tx#";

std::string random_text(std::mt19937_64 &random, std::size_t size) {
    std::string text(size, '0');
    for (char &c : text) {
        const std::uint64_t pick = random() % (k_alphabet.size() + 1);
        c = pick == k_alphabet.size() ? '\0' : k_alphabet[pick];
    }
    return text;
}

template <class set> bool runs_here() { return set::runs_on(quor::find_batch_kernel_features()); }

// The portable set is the reference the others are held to; it is held to
// the field conversion itself (PortableBatchKernels below).
template <class set> constexpr bool is_the_reference() { return std::is_same_v<set, portable_batch_kernels>; }

// Only the sets that value several long numbers at once are asked for
// them in a read; the portable set's are held to the field conversion below.
template <class set> bool runs_long_numbers_here() { return set::k_long_numbers && runs_here<set>(); }

// The table of powers as the reader passes it to store_long_numbers.
const std::uint64_t *power_highs() { return &quor::k_powers_of_five[-quor::k_min_power_of_five].high; }

// A number of the long kind's shapes, and near them: 1 to 22 digits, up to
// 29 leading zeros, a point anywhere or none, an exponent of 0 to 4 digits.
std::string random_long_number(std::mt19937_64 &random) {
    std::string number = (random() % 3 == 0) ? "-" : (random() % 8 == 0 ? "+" : "");
    // Now and then enough zeros that the first significant digit lies far
    // into the window, past where a kernel may load it in place.
    const int most_zeros = random() % 4 == 0 ? 30 : 6;
    const int zeros = random() % 3 == 0 ? static_cast<int>(random() % most_zeros) : 0;
    const int digits = 1 + static_cast<int>(random() % 22);
    const int point = static_cast<int>(random() % (zeros + digits + 2)) - 1;
    for (int d = 0; d < zeros + digits; ++d) {
        number += d == point ? "." : "";
        number += d < zeros ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (random() % 3 == 0) {
        number += random() % 2 == 0 ? "e" : "E";
        number += random() % 3 == 0 ? "-" : (random() % 2 == 0 ? "+" : "");
        const int exponent_digits = static_cast<int>(random() % 5);
        for (int d = 0; d < exponent_digits; ++d) {
            number += static_cast<char>('0' + random() % (d == 0 ? 4 : 10));
        }
    }
    return number;
}

template <class set> class BatchKernels : public ::testing::Test {};

template <class list> struct gtest_types;
template <class... sets> struct gtest_types<quor::batch_kernel_set_list<sets...>> {
    using type = ::testing::Types<sets...>;
};
using compiled_sets = gtest_types<quor::compiled_batch_kernel_sets>::type;
TYPED_TEST_SUITE(BatchKernels, compiled_sets);

TYPED_TEST(BatchKernels, StretchMasksMatchEachByte) {
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(18);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random_text(random, quor::k_stretch_size);
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        const quor::byte_masks masks = TypeParam::classify_stretch(p);
        std::uint64_t delimiters = 0;
        std::uint64_t line_feeds = 0;
        std::uint64_t zeros = 0;
        for (std::size_t i = 0; i < quor::k_stretch_size; ++i) {
            const char c = text[i];
            delimiters |= (c == ' ' || c == ',' || c == ';' || c == ':') ? std::uint64_t{1} << i : 0;
            line_feeds |= c == '\n' ? std::uint64_t{1} << i : 0;
            zeros |= c == '\0' ? std::uint64_t{1} << i : 0;
        }
        ASSERT_EQ(masks.delimiters, delimiters) << round;
        ASSERT_EQ(masks.line_feeds, line_feeds) << round;
        ASSERT_EQ(masks.zeros, zeros) << round;
    }
}

// The inspection's kernels, of every set too.
TYPED_TEST(BatchKernels, TextMasksMatchEachByte) {
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(1822);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_text(random, quor::k_stretch_size);
        // Bytes beside the digits and signs too, and high ones.
        text[random() % text.size()] = static_cast<char>(random() % 256);
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        const quor::text_masks masks = TypeParam::classify_text_stretch(p);
        quor::text_masks expected{};
        for (std::size_t i = 0; i < quor::k_stretch_size; ++i) {
            const char c = text[i];
            const std::uint64_t bit = std::uint64_t{1} << i;
            expected.digits |= (c >= '0' && c <= '9') ? bit : 0;
            expected.signs |= (c == '+' || c == '-') ? bit : 0;
            expected.commas |= c == ',' ? bit : 0;
            expected.carriage_returns |= c == '\r' ? bit : 0;
            expected.tabs |= c == '\t' ? bit : 0;
            expected.spaces |= c == ' ' ? bit : 0;
            expected.points |= c == '.' ? bit : 0;
            expected.exponents |= (c == 'e' || c == 'E') ? bit : 0;
        }
        ASSERT_EQ(masks.digits, expected.digits) << round;
        ASSERT_EQ(masks.signs, expected.signs) << round;
        ASSERT_EQ(masks.commas, expected.commas) << round;
        ASSERT_EQ(masks.carriage_returns, expected.carriage_returns) << round;
        ASSERT_EQ(masks.tabs, expected.tabs) << round;
        ASSERT_EQ(masks.spaces, expected.spaces) << round;
        ASSERT_EQ(masks.points, expected.points) << round;
        ASSERT_EQ(masks.exponents, expected.exponents) << round;
    }
}

// Random words of starts and line feeds (none on the same bit), mostly with
// lines of one field count, against a count bit by bit.
TYPED_TEST(BatchKernels, LinesOfFieldsMatchACountBitByBit) {
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(1823);
    for (int round = 0; round < 100000; ++round) {
        const std::uint64_t fields = 1 + random() % (round % 2 == 0 ? 4 : 70);
        std::uint64_t starts = 0;
        std::uint64_t line_feeds = 0;
        // Lines of `fields` fields, one field more or less now and then.
        std::uint64_t open = random() % (fields + 2);
        std::uint64_t in_line = open;
        for (int bit = static_cast<int>(random() % 3); bit < 64; bit += 1 + static_cast<int>(random() % 4)) {
            const bool odd = random() % 32 == 0;
            if ((in_line >= fields) != odd) {
                line_feeds |= std::uint64_t{1} << bit;
                in_line = 0;
            } else {
                starts |= std::uint64_t{1} << bit;
                ++in_line;
            }
        }
        if (line_feeds == 0) {
            continue;
        }
        bool expected = true;
        std::uint64_t count = open;
        for (int bit = 0; bit < 64; ++bit) {
            if ((line_feeds >> bit & 1) != 0) {
                expected = expected && count == fields;
                count = 0;
            }
            count += starts >> bit & 1;
        }
        ASSERT_EQ(TypeParam::count_bits(starts), std::popcount(starts)) << round;
        std::uint64_t after = open;
        ASSERT_EQ(TypeParam::lines_of_fields(starts, line_feeds, fields, TypeParam::line_pattern(fields), &after),
                  expected)
            << round;
        ASSERT_EQ(after, count) << round;
    }
}

// Eight fields at random places of a run, the lanes of `present` valued by
// the set and by the portable set: the same lanes stored, the same bits.
TYPED_TEST(BatchKernels, ShortNumbersMatchThePortableSet) {
    if (is_the_reference<TypeParam>()) {
        GTEST_SKIP() << "the portable set is the reference";
    }
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(1818);
    for (int round = 0; round < 50000; ++round) {
        std::string run = random_text(random, 256);
        std::uint16_t offsets[8];
        for (std::uint16_t &offset : offsets) {
            offset = static_cast<std::uint16_t>(random() % (run.size() - 8));
            // Mostly a plain short number, sometimes with more digits.
            if (random() % 4 != 0) {
                std::string number = (random() % 3 == 0) ? "-" : "";
                const int digits = 1 + static_cast<int>(random() % 8);
                const int point = static_cast<int>(random() % (digits + 2));
                for (int d = 0; d < digits; ++d) {
                    number += d == point ? "." : "";
                    number += static_cast<char>('0' + random() % 10);
                }
                run.replace(offset, number.size(), number);
            }
        }
        const auto present = static_cast<std::uint32_t>(random() % 256);
        double expected[8];
        double actual[8];
        for (int k = 0; k < 8; ++k) {
            expected[k] = actual[k] = -1234.5;
        }
        const auto *text = reinterpret_cast<const unsigned char *>(run.data());
        const std::uint32_t expected_left =
            portable_batch_kernels::store_short_numbers(text, offsets, present, expected);
        const std::uint32_t left = TypeParam::store_short_numbers(text, offsets, present, actual);
        ASSERT_EQ(left, expected_left) << round;
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(bits_of(actual[k]), bits_of(expected[k]))
                << round << " lane " << k << ": " << run.substr(offsets[k], 8);
        }
    }
}

// The shapes most long numbers in files take: 16 or 17 digits, one to five
// of them before the point, or one and an exponent of -5 to -10.
std::string random_common_long_number(std::mt19937_64 &random) {
    std::string number = random() % 2 == 0 ? "-" : "";
    const int digits = 16 + static_cast<int>(random() % 2);
    const bool exponent = random() % 3 == 0;
    const int before_point = exponent ? 1 : 1 + static_cast<int>(random() % 5);
    for (int d = 0; d < digits; ++d) {
        number += d == before_point ? "." : "";
        number += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
    }
    if (exponent) {
        number += "e-";
        number += random() % 6 == 5 ? "10" : "0" + std::string(1, static_cast<char>('5' + random() % 5));
    }
    return number;
}

// Eight fields (or a whole run of them: store_long_number_run), long
// numbers from `number` most often, the lanes of `present` valued by the
// set and by the portable set: the same lanes stored, the same bits.
template <class set, class make_number>
void expect_long_numbers_match_the_portable_set(std::uint64_t seed, make_number number, bool whole_run) {
    constexpr int k_lanes = quor::k_long_number_run_lanes;
    const int lanes = whole_run ? k_lanes : 8;
    const std::uint64_t all = (std::uint64_t{1} << lanes) - 1;
    std::mt19937_64 random(seed);
    for (int round = 0; round < 50000; ++round) {
        std::string run = random_text(random, 40 * static_cast<std::size_t>(lanes));
        std::uint16_t offsets[k_lanes];
        for (std::uint16_t &offset : offsets) {
            offset = static_cast<std::uint16_t>(random() % (run.size() - quor::k_long_number_reach));
            if (random() % 4 != 0) {
                const std::string field = number(random);
                run.replace(offset, field.size(), field);
            }
        }
        const auto present = static_cast<std::uint32_t>(random() % 8 == 0 ? random() & all : all);
        double expected[k_lanes];
        double actual[k_lanes];
        for (int k = 0; k < k_lanes; ++k) {
            expected[k] = actual[k] = -1234.5;
        }
        const auto *text = reinterpret_cast<const unsigned char *>(run.data());
        std::uint32_t expected_left = 0;
        std::uint32_t left = 0;
        if (whole_run) {
            expected_left =
                portable_batch_kernels::store_long_number_run(text, offsets, present, power_highs(), expected);
            left = set::store_long_number_run(text, offsets, present, power_highs(), actual);
        } else {
            expected_left = portable_batch_kernels::store_long_numbers(text, offsets, present, power_highs(), expected);
            left = set::store_long_numbers(text, offsets, present, power_highs(), actual);
        }
        ASSERT_EQ(left, expected_left) << round;
        for (int k = 0; k < k_lanes; ++k) {
            ASSERT_EQ(bits_of(actual[k]), bits_of(expected[k]))
                << round << " lane " << k << ": " << run.substr(offsets[k], 40);
        }
    }
}

TYPED_TEST(BatchKernels, LongNumbersMatchThePortableSet) {
    if (is_the_reference<TypeParam>()) {
        GTEST_SKIP() << "the portable set is the reference";
    }
    if (!runs_long_numbers_here<TypeParam>()) {
        GTEST_SKIP() << TypeParam::name << " values no long numbers here";
    }
    for (const bool whole_run : {false, true}) {
        expect_long_numbers_match_the_portable_set<TypeParam>(2424, random_long_number, whole_run);
        // Mostly the common shapes, now and then another number among them;
        // then those alone, whose powers of five all lie near.
        expect_long_numbers_match_the_portable_set<TypeParam>(
            4242,
            [](std::mt19937_64 &random) {
                return random() % 16 == 0 ? random_long_number(random) : random_common_long_number(random);
            },
            whole_run);
        expect_long_numbers_match_the_portable_set<TypeParam>(4343, random_common_long_number, whole_run);
    }
}

// Words of every density, from no bit to all 64: each set lists the places
// of their bits, the lowest first, and writes nothing past its reach.
TYPED_TEST(BatchKernels, ListedBitsAreTheWordsBits) {
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(64);
    constexpr std::uint16_t k_untouched = 0xABCD;
    for (int round = 0; round < 20000; ++round) {
        const int density = static_cast<int>(random() % 66); // of 64; 65: every bit
        std::uint64_t bits = 0;
        for (int i = 0; i < 64; ++i) {
            bits |= static_cast<int>(random() % 64) < density ? std::uint64_t{1} << i : 0;
        }
        const auto base = static_cast<std::uint16_t>(64 * (random() % 64));
        std::vector<std::uint16_t> list(quor::k_bit_list_reach + 8, k_untouched);
        const std::size_t count = TypeParam::list_bits(bits, base, list.data());
        std::vector<std::uint16_t> expected;
        for (int i = 0; i < 64; ++i) {
            if ((bits >> i & 1U) != 0) {
                expected.push_back(static_cast<std::uint16_t>(base + i));
            }
        }
        ASSERT_EQ(count, expected.size()) << round;
        for (std::size_t k = 0; k < count; ++k) {
            ASSERT_EQ(list[k], expected[k]) << round << " entry " << k;
        }
        for (std::size_t k = quor::k_bit_list_reach; k < list.size(); ++k) {
            ASSERT_EQ(list[k], k_untouched) << round << " entry " << k << " past the reach";
        }
    }
}

// Batches of 1 to 32 lines of 1 to 8 starts, their line feeds mostly where
// they belong, sometimes before a line's last start or after the next
// line's first (a line with fewer or more starts): each set stores the
// same starts by field and finds the same answer as the definition.
TYPED_TEST(BatchKernels, TransposedStartsAreTheLinesStarts) {
    if (!runs_here<TypeParam>()) {
        GTEST_SKIP() << "the processor lacks " << TypeParam::name;
    }
    std::mt19937_64 random(3232);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t fields = 1 + random() % quor::k_batch_fields;
        const std::size_t lines = 1 + random() % quor::k_batch_lines;
        std::vector<std::uint16_t> starts(quor::start_list_reach(lines * fields), 0xFFFF);
        std::vector<std::uint16_t> line_feeds(quor::k_batch_lines, 0);
        std::uint16_t at = 0;
        for (std::size_t k = 0; k <= lines * fields; ++k) {
            at = static_cast<std::uint16_t>(at + 1 + random() % 12);
            starts[k] = at;
        }
        const bool odd_lines = random() % 2 == 0;
        bool expected_even = true;
        for (std::size_t line = 0; line < lines; ++line) {
            const std::uint16_t last = starts[line * fields + fields - 1];
            const std::uint16_t next = starts[(line + 1) * fields];
            const std::uint64_t place = odd_lines ? random() % 16 : 2 + random() % 14;
            line_feeds[line] = place == 0   ? static_cast<std::uint16_t>(last - 1)
                               : place == 1 ? next
                               : place == 2 ? last
                                            : static_cast<std::uint16_t>(last + random() % (next - last));
            expected_even = expected_even && last <= line_feeds[line] && line_feeds[line] < next;
        }
        std::uint16_t offsets[quor::k_batch_fields][quor::k_batch_lines] = {};
        const bool even = TypeParam::transpose_starts(starts.data(), line_feeds.data(), fields, lines, offsets);
        ASSERT_EQ(even, expected_even) << round;
        for (std::size_t j = 0; j < fields; ++j) {
            for (std::size_t line = 0; line < lines; ++line) {
                ASSERT_EQ(offsets[j][line], starts[line * fields + j]) << round << " field " << j << " line " << line;
            }
        }
    }
}

// Every long number the portable set values gives the field conversion's
// bits, and it values the shapes it promises: up to 19 significant digits
// inside 32 bytes, leading zeros not counted, exponents of 1 to 3 digits.
TEST(PortableBatchKernels, LongNumbersAreTheFieldConversion) {
    std::mt19937_64 random(242424);
    int valued = 0;
    auto check = [&](const std::string &number) {
        std::string field = number + std::string(64, '\0');
        const auto *text = reinterpret_cast<const unsigned char *>(field.data());
        const std::uint16_t offsets[8] = {};
        double value = 0;
        if (portable_batch_kernels::store_long_numbers(text, offsets, 1, power_highs(), &value) != 0) {
            return false;
        }
        double converted = -1;
        const quor::field_conversion conversion = quor::convert_field(text, &converted);
        EXPECT_TRUE(conversion.stored) << number;
        EXPECT_EQ(bits_of(value), bits_of(converted)) << number;
        ++valued;
        return true;
    };
    const struct {
        const char *number;
        bool valued;
    } cases[] = {
        {"327.1783730954799", true},
        {"-0.00026583553044967666", true},
        {"3.43052704540382e-08", true},
        {"-9.845790155787258E+05", true},
        {"1234567890123456789", false},
        {"12345678901234567890", false},
        {"0.1234567890123456789", true},
        {"0.12345678901234567891", false},
        {"1e5", true},
        {".5", true},
        {"5.", true},
        {"1.5e", false},
        {"1.5e1234", false},
        {"1.5e-99", true},
        {"0.0", false},
        {"-0", false},
        {"inf", false},
        {" 1.5", false},
        {"1.5x", true},
        {"1.5.5", true},
        {"00000000000000000000000000000001", false},
        {"0000000000000000000000000000001", true},
        {"1.5e-999", false},
        {"2.2250738585072014e-308", false},
        {"1.7976931348623157e308", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(check(c.number), c.valued) << c.number;
        for (const char *after : {",", "\n", "\r\n", " 7"}) {
            EXPECT_EQ(check(std::string(c.number) + after), c.valued) << c.number << after;
        }
    }
    for (int round = 0; round < 200000; ++round) {
        check(random_long_number(random) + (random() % 2 == 0 ? "," : "\n"));
        check(random_text(random, 40));
    }
    EXPECT_GT(valued, 50000);
}

// Every lane the portable set values gives the field conversion's bits, and
// it values the shapes it promises: sign, 1 to 7 digits, a point anywhere.
TEST(PortableBatchKernels, ShortNumbersAreTheFieldConversion) {
    std::mt19937_64 random(181818);
    int valued = 0;
    auto check = [&](std::string lane) {
        lane.resize(8, '\0');
        std::string field = lane + std::string(64, '\0');
        const auto *text = reinterpret_cast<const unsigned char *>(field.data());
        double value = 0;
        if (!portable_batch_kernels::short_number(text, &value)) {
            return false;
        }
        double converted = -1;
        const quor::field_conversion conversion = quor::convert_field(text, &converted);
        EXPECT_TRUE(conversion.stored) << lane;
        EXPECT_EQ(bits_of(value), bits_of(converted)) << lane;
        ++valued;
        return true;
    };
    for (const char *sign : {"", "-", "+"}) {
        for (int digits = 1; digits <= 7; ++digits) {
            for (int point = -1; point <= digits; ++point) {
                std::string number = sign;
                for (int d = 0; d < digits; ++d) {
                    number += d == point ? "." : "";
                    number += static_cast<char>('0' + (d * 7 + 3) % 10);
                }
                number += point == digits ? "." : "";
                const bool fits = number.size() <= 7;
                for (const char *after : {" ", ",", "\n", "\r\n", ";x", "e5", "E", ".5", "\t"}) {
                    if (point < 0 && after[0] == '.') {
                        continue; // the point would join the number
                    }
                    const bool marked = after[0] == 'e' || after[0] == 'E';
                    EXPECT_EQ(check(number + after), fits && !marked) << number + after;
                }
            }
        }
    }
    for (int round = 0; round < 200000; ++round) {
        check(random_text(random, 8));
    }
    EXPECT_GT(valued, 10000);
}

} // namespace
