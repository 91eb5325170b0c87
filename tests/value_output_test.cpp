// SPDX-License-Identifier: MIT
// ascii_image_dump's output: text and CSV that the library reads back to the
// same bits, and a .npy file of the planes as they are.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quor_ascii_image.h"
#include "support/bits.h"
#include "support/image_files.h"
#include "value_output.h"

namespace {

// Sends planes of doubles through quor::write_values into a temporary stream and checks the bytes
// that come out. Values lie plane by plane, so field j of line i is slot j * lines + i, while text
// and CSV put the fields of a line side by side. Those two formats are read back by the library
// and compared bit by bit, and small cases are matched against literal strings. The .npy header is
// taken apart by offset, then the data behind it is compared as raw memory.
std::string written(quor::value_format format, const std::vector<double> &values, std::int64_t fields,
                    std::int64_t lines) {
    std::FILE *const stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    EXPECT_TRUE(quor::write_values(stream, format, values.data(), fields, lines));
    // The stream position after writing is the byte count, so it must be taken before the rewind.
    std::string bytes(static_cast<std::size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
    std::fclose(stream);
    return bytes;
}

// Doubles of every kind: random bit patterns (subnormals and huge ones
// among them), the extremes, both zeros, both infinities; and NaN, a slot
// the read left alone.
std::vector<double> every_kind_of_double(std::size_t count) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.1,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  1e16,
                                  123456789012345678.0,
                                  5e-324,
                                  quor_test::untouched()};
    std::mt19937_64 random(16);
    while (values.size() < count) {
        const double value = std::bit_cast<double>(random());
        // The text nan holds no payload bits, so a random NaN could not come back bit for bit;
        // untouched() is the only NaN let in.
        if (!std::isnan(value)) {
            values.push_back(value);
        }
    }
    return values;
}

TEST(ValueOutput, TextAndCsvReadBackToTheSameBits) {
    const std::int64_t fields = 3;
    const std::int64_t lines = 4000;
    const std::vector<double> values = every_kind_of_double(static_cast<std::size_t>(fields * lines));
    for (const quor::value_format format : {quor::value_format::text, quor::value_format::csv}) {
        const std::string text = written(format, values, fields, lines);
        const quor_test::read_result read =
            quor_test::read_bytes(text, static_cast<std::int32_t>(fields), static_cast<std::int32_t>(lines));
        ASSERT_EQ(read.status, ASCII_IMAGE_OK);
        for (std::size_t k = 0; k < values.size(); ++k) {
            // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, which == would not.
            ASSERT_EQ(quor_test::bits_of(read.values[k]), quor_test::bits_of(values[k])) << "slot " << k;
        }
    }
}

TEST(ValueOutput, RowsHoldTheFieldsOfOneDataLine) {
    const std::vector<double> planes = {1, 2, 3, 10, 20, 30, 0.5, -0.0, quor_test::untouched()};
    EXPECT_EQ(written(quor::value_format::text, planes, 3, 3), "1 10 0.5\n2 20 -0\n3 30 nan\n");
    EXPECT_EQ(written(quor::value_format::csv, planes, 3, 3), "1,10,0.5\n2,20,-0\n3,30,nan\n");
    // With no fields, not even the line ends are written.
    EXPECT_EQ(written(quor::value_format::text, planes, 0, 3), "");
}

TEST(ValueOutput, NpyHoldsThePlanesAsTheyAre) {
    const std::vector<double> planes = {1, 2, 3, 10, 20, 30};
    const std::string npy = written(quor::value_format::npy, planes, 2, 3);
    ASSERT_GT(npy.size(), 10U);
    // The explicit length keeps the final NUL, where a plain C string would end.
    EXPECT_EQ(npy.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    // The length is little-endian: bytes 118 and 0 give 118, and 10 + 118 = 128 is a multiple of
    // 64. Without the unsigned casts, a byte above 127 could turn negative.
    const std::size_t header_length =
        static_cast<unsigned char>(npy[8]) + 256 * static_cast<std::size_t>(static_cast<unsigned char>(npy[9]));
    EXPECT_EQ((10 + header_length) % 64, 0U);
    const std::string header = npy.substr(10, header_length);
    const char *const type = std::endian::native == std::endian::little ? "'<f8'" : "'>f8'";
    EXPECT_NE(header.find(type), std::string::npos) << header;
    EXPECT_NE(header.find("'fortran_order': False"), std::string::npos) << header;
    // In C order the last index runs fastest, so (fields, lines) describes the planes unchanged.
    EXPECT_NE(header.find("'shape': (2, 3)"), std::string::npos) << header;
    EXPECT_EQ(header.back(), '\n');
    // Must hold before memcmp, which would otherwise read past the end of a short file.
    ASSERT_EQ(npy.size(), 10 + header_length + planes.size() * sizeof(double));
    EXPECT_EQ(std::memcmp(npy.data() + 10 + header_length, planes.data(), planes.size() * sizeof(double)), 0);
}

} // namespace
