// SPDX-License-Identifier: MIT
// The number grammar, rounding, range and floating-point environment of the
// field conversion.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "number/convert_field.h"
#include "support/convert_text.h"

namespace {

using quor_test::bits_of;
using quor_test::convert_text;
using quor_test::converted;

constexpr double k_infinity = std::numeric_limits<double>::infinity();

struct grammar_case {
    std::string field;
    double value;         // what the slot receives
    std::size_t consumed; // length of the number text, white space and sign included
};

std::vector<grammar_case> grammar_cases() {
    return {
        {"1.5", 1.5, 3},
        {"-2e3", -2e3, 4},
        {"+.5", 0.5, 3},
        {"-.5", -0.5, 3},
        {"5.", 5, 2},
        {".5e1", 5, 4},
        {"1.e1", 10, 4},
        {"1E+02", 100, 5},
        {"1e05", 1e5, 4},
        {"00012", 12, 5},
        // Integers of 20 digits on either side of 2^64 - 1, the largest word.
        {"18446744073709551615", 18446744073709551615.0, 20},
        {"18446744073709551616", 18446744073709551616.0, 20},
        {"-18446744073709551609", -18446744073709551609.0, 21},
        {"18446744073709552639", 18446744073709552639.0, 20},
        {"99999999999999999999", 1e20, 20},
        {"10000000000000000001", 1e19, 20},
        {"123456789012345678901", 123456789012345678901.0, 21},
        {std::string(30, '0') + "1", 1, 31},
        // Leading zeros, a point among them, before up to 19 digits; some
        // texts end just before 32 bytes, some just after.
        {"0.00012345678901234567", 0.00012345678901234567, 22},
        {"-0.000000000000012345678901234567e-3", -0.000000000000012345678901234567e-3, 36},
        {"000000000000000000012.5", 12.5, 23},
        {"0." + std::string(28, '0') + "1", 1e-29, 31},
        {"0." + std::string(29, '0') + "1", 1e-30, 32},
        // Nine digits or more after many zeros, the text ending inside 32 bytes.
        {"0." + std::string(20, '0') + "123456789", 1.23456789e-21, 31},
        {"-." + std::string(11, '0') + "1234567890123456789", -1.234567890123456789e-12, 32},
        {std::string(31, '0') + "5", 5, 32},
        {std::string(25, '0') + "." + std::string(25, '0'), 0, 51},
        {std::string(32, '0') + ".5", 0.5, 34},
        {std::string(31, '0') + ".5e1", 5, 35},
        {"1.0\n", 1, 3},
        {"\t7", 7, 2},
        {"\v7", 7, 2},
        {"\f7", 7, 2},
        {"\r7", 7, 2},
        {"\t\r-7", -7, 4},
        {"5\r", 5, 1},
        {"1\t2", 1, 1},
        {"12abc", 12, 2},
        {"1-2", 1, 1},
        {"1.5.3", 1.5, 3},
        {"1e5e3", 1e5, 3},
        // A bare exponent marker, with or without a sign, is taken and changes nothing.
        {"1e", 1, 2},
        {"1e+", 1, 3},
        {"1e-", 1, 3},
        {"1ex", 1, 2},
        {"1E-\n", 1, 3},
        {"1d5", 1, 1},
        {"0x1A", 0.0, 1},
        {"0e99999", 0.0, 7},
        {"0.", 0.0, 2},
        {"0.000", 0.0, 5},
        {"-0", -0.0, 2},
        {"-0.0e-5", -0.0, 7},
        {"1e400", k_infinity, 5},
        {"-1e400", -k_infinity, 6},
        {"1e-400", 0.0, 6},
        {"-1e-400", -0.0, 7},
        {"1e-310", 1e-310, 6},
        {"12\x80", 12, 2},
        // Exponents of any length saturate.
        {"1e" + std::string(300, '0') + "5", 1e5, 303},
        {"1e" + std::string(300, '9'), k_infinity, 302},
        {"1e-" + std::string(300, '9'), 0.0, 303},
        {"-1e-" + std::string(300, '9'), -0.0, 304},
        {"0e" + std::string(300, '9'), 0.0, 302},
        {"0e-" + std::string(300, '9'), 0.0, 303},
        {"1e-9223372036854775809", 0.0, 22},
        {"1e18446744073709551616", k_infinity, 22},
        {"1e2147483648", k_infinity, 12},
        {"1e-2147483649", 0.0, 13},
        // The digits and the exponent offset each other.
        {"0." + std::string(300, '0') + "1e300", 0.1, 307},
        {"1" + std::string(300, '0') + "e-300", 1, 306},
        {std::string(340, '0') + "1e5", 1e5, 343},
        {"." + std::string(330, '0') + "25e330", 0.25, 337},
    };
}

TEST(ConvertField, Grammar) {
    for (const grammar_case &c : grammar_cases()) {
        const converted result = convert_text(c.field);
        EXPECT_TRUE(result.stored) << c.field;
        EXPECT_EQ(result.bits, bits_of(c.value)) << c.field;
        EXPECT_EQ(result.consumed, c.consumed) << c.field;
    }
}

// Every byte that ends a field ends the number text too.
TEST(ConvertField, StopsAtTheFieldEnd) {
    for (const char terminator : {' ', ',', ';', ':', '\0', '\n'}) {
        SCOPED_TRACE(testing::Message() << "terminator byte " << static_cast<int>(terminator));
        const converted result = convert_text("12.5e1", terminator);
        EXPECT_TRUE(result.stored);
        EXPECT_EQ(result.bits, bits_of(125));
        EXPECT_EQ(result.consumed, 6U);
        const converted bare = convert_text("3e+", terminator);
        EXPECT_EQ(bare.bits, bits_of(3));
        EXPECT_EQ(bare.consumed, 3U);
    }
}

TEST(ConvertField, NoNumber) {
    const std::vector<std::string> fields = {
        ".",
        "-",
        "+",
        "e5",
        "E5",
        ".e5",
        "--1",
        "+-1",
        "-\t5",
        "nan",
        "inf",
        "-inf",
        "\xA0"
        "5",
        "#3",
        "*3",
        "\t",
        "\t\r",
        "-.",
        "+.e1",
        "x1",
        "\x1A"
        "1",
        "\n",
        "\t\n",
        "-\n",
        ".\n",
    };
    for (const std::string &field : fields) {
        const converted result = convert_text(field);
        EXPECT_FALSE(result.stored) << field;
        EXPECT_EQ(result.bits, quor_test::k_untouched_bits) << field;
        EXPECT_LE(result.consumed, field.size()) << field;
    }
    // White space before the line feed is skipped up to the line feed, never beyond it.
    EXPECT_EQ(convert_text("\n").consumed, 0U);
    EXPECT_EQ(convert_text("\t\v\f\r\n").consumed, 4U);
}

// The number text holds at most 349 characters after white space and sign.
TEST(ConvertField, NumberTextLimit) {
    const std::string fits = "1." + std::string(343, '0') + "e+10";
    const std::string too_long = "1." + std::string(344, '0') + "e+10";
    ASSERT_EQ(fits.size(), 349U);
    struct limit_case {
        std::string field;
        double value;
        std::size_t consumed;
    };
    const std::vector<limit_case> cases = {
        {fits, 1e10, 349},
        {too_long, 10, 349},
        {"-" + fits, -1e10, 350},
        {"-" + too_long, -10, 350},
        {"+" + too_long, 10, 350},
        {"\t" + fits, 1e10, 350},
        {"\t" + too_long, 10, 350},
        {"\t\r-" + too_long, -10, 352},
        {"1" + std::string(348, '0') + "e-400", k_infinity, 349},
        {std::string(400, '9'), k_infinity, 349},
        {std::string(348, '0') + "15", 1, 349},
        {"0." + std::string(346, '0') + "15", 0.0, 349},
        {std::string(349, '0') + "1", 0.0, 349},
        {std::string(348, '0') + ".5", 0.0, 349},
        {"1" + std::string(347, '0') + "e5", k_infinity, 349},
        {std::string(347, '0') + "1e5", 1, 349},
        {std::string(346, '0') + "1e5", 1e5, 349},
    };
    for (const limit_case &c : cases) {
        const converted result = convert_text(c.field);
        EXPECT_TRUE(result.stored) << c.field;
        EXPECT_EQ(result.bits, bits_of(c.value)) << c.field;
        EXPECT_EQ(result.consumed, c.consumed) << c.field;
    }
}

struct rounding_case {
    const char *text;
    std::uint64_t bits;
};

// Midpoints, their neighbours, and the ends of the range.
const rounding_case k_rounding_cases[] = {
    {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFF},
    {"2.2250738585072012e-308", 0x0010000000000000},
    {"2.225073858507201136057409796709131975934819546351645648e-308", 0x000FFFFFFFFFFFFF},
    {"2.225073858507201136057409796709131975934819546351645649e-308", 0x0010000000000000},
    {"3.518437208883201171875e13", 0x42C0000000000002},
    {"3.518437208883201171999e13", 0x42C0000000000002},
    {"9007199254740993", 0x4340000000000000},
    {"9007199254740995", 0x4340000000000002},
    {"9007199254740993.0000000000000000001", 0x4340000000000001},
    {"9007199254740992.9999999999999999999", 0x4340000000000000},
    {"1.00000000000000011102230246251565404236316680908203125", 0x3FF0000000000000},
    {"1.00000000000000011102230246251565404236316680908203126", 0x3FF0000000000001},
    {"1.00000000000000011102230246251565404236316680908203124", 0x3FF0000000000000},
    {"4503599627370497.5", 0x4330000000000002},
    {"4503599627370496.5", 0x4330000000000000},
    {"1e23", 0x44B52D02C7E14AF6},
    {"8.98846567431158e307", 0x7FE0000000000000},
    {"4.9406564584124654e-324", 0x0000000000000001},
    {"5e-324", 0x0000000000000001},
    {"2.4703282292062327e-324", 0x0000000000000000},
    {"2.4703282292062328e-324", 0x0000000000000001},
    // Just below and just above 2^-1075, the midpoint between zero and the smallest subnormal.
    {"2."
     "47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282347722"
     "85886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370"
     "4576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465972635e-324",
     0x0000000000000000},
    {"2."
     "47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282347722"
     "85886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370"
     "4576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465972636e-324",
     0x0000000000000001},
    {"7.4109846876186982e-324", 0x0000000000000002},
    {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
    {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF},
    // Just above and just below (in this order) the midpoint between the largest double and 2^1024.
    {"1.79769313486231580793728971405303415079934132710037826936174e308", 0x7FF0000000000000},
    {"1.79769313486231580793728971405303415079934132710037826936173e308", 0x7FEFFFFFFFFFFFFF},
    {"1.7976931348623159e308", 0x7FF0000000000000},
    {"0.1e-999999", 0x0000000000000000},
    {"17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633028641669"
     "28879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555713669596228"
     "42914819860834936475292719074168444365510704342711559699508093042880177904174497792",
     0x7FF0000000000000},
    {"17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797758720709633028641669"
     "28879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555713669596228"
     "42914819860834936475292719074168444365510704342711559699508093042880177904174497791",
     0x7FEFFFFFFFFFFFFF},
    {"0.30000000000000004", 0x3FD3333333333334},
    {"123456789012345678901234567890", 0x45F8EE90FF6C373E},
    {"7.2057594037927933e16", 0x4370000000000000},
};

TEST(ConvertField, CorrectlyRounded) {
    for (const rounding_case &c : k_rounding_cases) {
        const converted result = convert_text(c.text);
        EXPECT_TRUE(result.stored) << c.text;
        EXPECT_EQ(result.bits, c.bits) << c.text;
        const converted negative = convert_text(std::string("-") + c.text);
        EXPECT_EQ(negative.bits, c.bits | 0x8000000000000000U) << c.text;
    }
}

// The result ignores the thread's rounding mode, leaves it as it was and
// raises no floating-point exception, not even for overflow, underflow or
// an inexact result.
TEST(ConvertField, FloatingPointEnvironment) {
    const int previous_mode = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const rounding_case &c : k_rounding_cases) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const converted result = convert_text(c.text);
            const int raised = std::fetestexcept(FE_ALL_EXCEPT);
            const int mode_after = std::fegetround();
            EXPECT_EQ(result.bits, c.bits) << c.text << " mode " << mode;
            EXPECT_EQ(raised, 0) << c.text << " mode " << mode;
            EXPECT_EQ(mode_after, mode) << c.text;
        }
    }
    std::fesetround(previous_mode);
}

} // namespace

namespace {

// Told it may read on, the conversion still ends the number at the field's
// end, wherever that falls within the eight bytes it loads at once.
TEST(ConvertField, BoundedStopsAtTheFieldEnd) {
    const std::string digits = "12345678901234567890123";
    for (std::size_t cut = 1; cut < digits.size(); ++cut) {
        for (const char terminator : {' ', ',', ';', ':', '\0', '\n'}) {
            SCOPED_TRACE(testing::Message() << "terminator byte " << static_cast<int>(terminator));
            std::string line = "0." + digits.substr(0, cut) + terminator + "999999999999999999";
            const auto *begin = reinterpret_cast<const unsigned char *>(line.data());
            double slot = 0;
            const quor::field_conversion result = quor::convert_field(begin, begin + line.size(), &slot);
            const quor_test::converted alone = convert_text("0." + digits.substr(0, cut));
            EXPECT_TRUE(result.stored);
            EXPECT_EQ(quor_test::bits_of(slot), alone.bits) << cut;
            EXPECT_EQ(static_cast<std::size_t>(result.number_end - begin), cut + 2) << cut;
        }
    }
}

} // namespace

namespace {

// The limit cuts the number text wherever it falls: in the integer digits,
// at the decimal point, in the fraction, or in the exponent. What is left
// must read as strtod reads the first 349 characters, a bare exponent
// marker (and sign) dropped.
TEST(ConvertField, NumberTextLimitAtEveryPosition) {
    const std::string tail = "1234567890123456789e-12";
    for (std::size_t zeros = 300; zeros <= 350; ++zeros) {
        for (const bool point : {false, true}) {
            const std::string text = std::string(zeros, '0') + (point ? "." : "") + tail;
            std::string taken = text.substr(0, 349);
            while (taken.back() == 'e' || taken.back() == '-') {
                taken.pop_back();
            }
            const double expected = std::strtod(taken.c_str(), nullptr);
            const converted result = convert_text("-" + text);
            EXPECT_TRUE(result.stored) << text;
            EXPECT_EQ(result.bits, bits_of(-expected)) << text;
            EXPECT_EQ(result.consumed, 1 + std::min<std::size_t>(text.size(), 349)) << text;
        }
    }
}

} // namespace
