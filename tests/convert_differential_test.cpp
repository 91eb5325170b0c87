// SPDX-License-Identifier: MIT
// The field conversion against the C library's strtod (C locale, round to
// nearest) on about a million generated strings of every shape the format
// meets, from a fixed seed.
#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_count.h"
#include "support/convert_text.h"
#include "support/number_texts.h"

namespace {

// Longer texts can't be compared: the conversion reads only the first 349 characters after the
// sign, while strtod reads them all.
constexpr std::size_t k_number_text_limit = 349;

using quor_test::double_from_bits;
using quor_test::generator;
using quor_test::midpoint_text;
using quor_test::random_digits;
using quor_test::random_finite;
using quor_test::shortest;

// `format` must take its precision through `*` and then one double. Callers ask for at most 29
// digits after the point in `e` form, so the buffer has room to spare.
std::string printed(const char *format, int precision, double d) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, precision, d);
    return buffer;
}

struct shape {
    const char *name;
    int count;
    // Must return a number without a sign, because the test may put one in front, and a field such
    // as "--1" holds no number.
    std::function<std::string(generator &)> make;
};

// One generator runs through all shapes in this order, so adding, moving or changing a shape also
// changes the texts of those after it.
std::vector<shape> shapes() {
    return {
        {"shortest round-trip doubles", 300000, [](generator &rng) { return shortest(random_finite(rng)); }},
        {"doubles in [0, 1)", 150000,
         [](generator &rng) {
             // The shift leaves 53 bits of a 64-bit draw, as many as a double holds exactly, so
             // the scaling doesn't round and the result stays below 1.
             const double d = static_cast<double>(rng() >> 11) * 0x1p-53;
             return rng() % 2 == 0 ? shortest(d) : printed("%.*g", 17, d);
         }},
        {"short decimals", 150000,
         [](generator &rng) {
             const int fraction_digits = static_cast<int>(rng() % 7);
             std::string text = std::to_string(rng() % 100000);
             if (fraction_digits > 0) {
                 // substr stops at the end of a short draw: 42 with five fraction digits wanted
                 // gives ".42".
                 text += "." + std::to_string(rng() % 10000000).substr(0, static_cast<std::size_t>(fraction_digits));
             }
             return text;
         }},
        {"integers", 100000, [](generator &rng) { return std::to_string(rng() >> (rng() % 64)); }},
        // Around the edges of the common number's reading: 18 to 21 digits,
        // leading zeros, runs of 4, 8, 12 and 16 digits, exponents of 1 to
        // 6 digits with or without a sign.
        {"1 to 21 digits, exponents of 1 to 6 digits", 100000,
         [](generator &rng) {
             std::string text = random_digits(rng, 1 + rng() % 21);
             if (rng() % 4 == 0) {
                 text.insert(0, rng() % 8, '0');
             }
             if (rng() % 2 == 0) {
                 // The point may land before the first digit or after the last, as in ".5" and
                 // "5.", which are both valid.
                 text.insert(rng() % (text.size() + 1), ".");
             }
             if (rng() % 2 == 0) {
                 const char *signs[] = {"", "+", "-"};
                 // Drawn up to 399, so that some values overflow or underflow. Up to three zeros
                 // go in front, which makes the six digits at most.
                 const std::string exponent = std::to_string(rng() % 400);
                 text += (rng() % 2 == 0 ? "e" : "E") + std::string(signs[rng() % 3]) + std::string(rng() % 4, '0') +
                         exponent;
             }
             return text;
         }},
        {"20 to 40 digits", 100000,
         [](generator &rng) {
             std::string text = random_digits(rng, 20 + rng() % 21);
             text.insert(rng() % (text.size() + 1), ".");
             // The cast comes before the subtraction, since an unsigned difference would wrap.
             // Exponents run from -360 to 319, beyond the range of a double at both ends.
             return text + "e" + std::to_string(static_cast<int>(rng() % 680) - 360);
         }},
        {"100-digit midpoints", 50000,
         [](generator &rng) {
             std::string text = midpoint_text(rng, 100);
             // Half of them one unit in the last digit off the midpoint.
             const std::size_t last = text.find('e') - 1;
             // A last digit of 0 or 9 stays as it is: a step down from '0' or up from '9' would
             // give a character that is no digit.
             if (rng() % 2 == 0 && text[last] != '0' && text[last] != '9') {
                 text[last] = static_cast<char>(text[last] + (rng() % 2 == 0 ? 1 : -1));
             }
             return text;
         }},
        {"340-digit midpoints", 10000, [](generator &rng) { return midpoint_text(rng, 341); }},
        {"348 digits", 20000,
         [](generator &rng) {
             std::string text = random_digits(rng, 348);
             if (rng() % 2 == 0) {
                 // With the point the text has 349 characters, exactly the limit.
                 text.insert(rng() % 349, "."); // from about 1e-348 to 1e348
                 return text;
             }
             // Only 340 digits are kept, to leave room for the exponent: "e-699" brings the text
             // to 345 characters.
             return text.substr(0, 340) + "e" + std::to_string(-static_cast<int>(rng() % 700));
         }},
        // Values a double holds exactly, written out in full, as 93.0 or
        // 0.6875 are, and midpoints between two doubles written the same
        // way: the truncated powers put the one just below a mantissa, the
        // other just below a rounding boundary.
        {"exact binary fractions and midpoints", 100000,
         [](generator &rng) {
             const int fraction_bits = static_cast<int>(rng() % 40);
             // The shift of 11 to 63 varies the size of m from one bit to 53, and adding 1 keeps
             // it above zero.
             const std::uint64_t m = 1 + (rng() >> (11 + rng() % 53));
             char buffer[128];
             if (rng() % 2 == 0) {
                 // m / 2^n has at most n decimals, so this prints the value exactly: m = 11 with 4
                 // fraction bits gives 11 / 16 = "0.6875".
                 std::snprintf(buffer, sizeof buffer, "%.*f", fraction_bits,
                               std::ldexp(static_cast<double>(m), -fraction_bits));
             } else {
                 // Setting bit 52 gives m a full mantissa, and doubling it and adding 1 lands
                 // halfway to the next double. With m = 1 and no fraction bits this is (2^53 + 3)
                 // / 2 = 4503599627370497.5, a tie that goes to the even neighbour ending in 498.
                 // Only a long double with a wider mantissa than a double holds such a value
                 // exactly.
                 const long double midpoint =
                     std::ldexp(static_cast<long double>((m | (std::uint64_t{1} << 52)) * 2 + 1), -fraction_bits - 1);
                 std::snprintf(buffer, sizeof buffer, "%.*Lf", fraction_bits + 1, midpoint);
             }
             return std::string(buffer);
         }},
        {"subnormals", 50000,
         [](generator &rng) {
             // The mask clears the sign and the exponent, which leaves a subnormal or zero.
             const double d = double_from_bits(rng() & 0x000FFFFFFFFFFFFFU);
             return rng() % 2 == 0 ? shortest(d) : printed("%.*e", static_cast<int>(rng() % 30), d);
         }},
        {"range ends", 30000,
         [](generator &rng) {
             const std::uint64_t near = rng() % 4096;
             // Either one of the 4096 largest finite doubles, or one of the 2048 on each side of
             // the border between subnormal and normal numbers.
             const std::uint64_t bits = rng() % 2 == 0 ? 0x7FEFFFFFFFFFFFFFU - near : 0x0010000000000000U + near - 2048;
             // Few digits can round a value out of range: the largest double printed with
             // precision 0 is "2e+308", which must read as infinity.
             return rng() % 2 == 0 ? shortest(double_from_bits(bits))
                                   : printed("%.*e", static_cast<int>(rng() % 25), double_from_bits(bits));
         }},
    };
}

TEST(ConvertDifferential, AgreesWithStrtod) {
    // strtod takes its decimal point from this locale, so under another one it could stop at the
    // "." and give wrong expected values. A null argument only queries the setting.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    generator rng(20261222);
    std::size_t total = 0;
    for (const shape &s : shapes()) {
        int failures = 0;
        const int count = static_cast<int>(quor_test::case_count(static_cast<std::size_t>(s.count)));
        // Ten failures end a shape, not the test. The shapes after it then start from another
        // generator state and get other texts than in a passing run.
        for (int i = 0; i < count && failures < 10; ++i) {
            std::string text = s.make(rng);
            switch (rng() % 4) {
            case 0:
                text = "-" + text;
                break;
            case 1:
                text = "+" + text;
                break;
            default:
                break;
            }
            const std::size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
            ASSERT_LE(text.size() - sign, k_number_text_limit) << text;
            const std::uint64_t expected = quor_test::bits_of(std::strtod(text.c_str(), nullptr));
            const quor_test::converted result = quor_test::convert_text(text, i % 2 == 0 ? ' ' : '\n');
            // Comparing bits tells -0 from 0, which == on doubles would not. The length consumed
            // must cover the sign and stop right at the terminator, a blank or a line feed in
            // turn.
            if (!result.stored || result.bits != expected || result.consumed != text.size()) {
                ++failures;
                ADD_FAILURE() << s.name << ": " << text << " gave " << std::hex << result.bits << ", strtod "
                              << expected;
            }
            ++total;
        }
    }
    std::cout << "compared " << total << " strings with strtod\n";
}

} // namespace
