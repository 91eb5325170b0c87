// SPDX-License-Identifier: MIT
// The block machinery of the reader against the plain model of the file
// format (support/format_model.h).
//
// The model reads the file the slow, obvious way: translate the whole file
// (drop CR before LF, stop at 0x1A), cut it into lines of at most 4095 bytes,
// skip header lines, split each data line at the delimiters and convert every
// field from a zero-terminated copy of its line. The reader reads in blocks,
// splits lines in place and copies only lines that cross a block's end. Both
// must give the same lines, the same status and the same bits in every slot,
// above all where a line, a CR LF pair, a zero byte or a 0x1A meets the end
// of a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "number/convert_field.h"
#include "platform/file_source.h"
#include "quor_ascii_image.h"
#include "support/bits.h"
#include "support/case_name.h"
#include "support/format_model.h"
#include "support/image_files.h"
#include "support/terminated_conversion.h"
#include "text/line_reader.h"

namespace {

using quor::k_block_size;

// ---------------------------------------------------------------- the model

using quor_model::split_lines;
using quor_test::case_name;

static_assert(quor_model::k_line_limit == quor::k_line_limit);

// The model's call: every field it names converted from a zero-terminated
// copy of its line, into a copy of `initial`.
struct model_values {
    std::int32_t status;
    std::vector<double> values;
};

model_values model_read(const std::string &raw, std::int64_t fields_per_line, std::int64_t data_line_count,
                        const std::vector<double> &initial) {
    const quor_model::model_result call = quor_model::model_read(raw, fields_per_line, data_line_count);
    model_values result{call.status, initial};
    for (const quor_model::model_field &field : call.fields) {
        const std::string &line = call.lines[field.line_index];
        std::vector<unsigned char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        quor::convert_field(&buffer[field.start],
                            &result.values[static_cast<std::size_t>(field.field * data_line_count + field.line)]);
    }
    return result;
}

// --------------------------------------------------------------- the reader

// Each test writes its files into a folder of its own: the tests of one
// case may run at the same time in different processes.
std::string write_file(const std::string &name, const std::string &bytes) {
    static const quor_test::temp_folder folder;
    return folder.write(std::string(name) + ".txt", bytes);
}

// The lines read_line yields. A line handed out in place in the block keeps
// the carriage return before its line feed; it is dropped here, as the
// translation drops it (a copied line comes translated).
std::vector<std::string> reader_lines(const std::string &path) {
    std::vector<std::string> lines;
    quor::file_source source{};
    if (!quor::open_file_source(path.c_str(), &source)) {
        ADD_FAILURE() << "cannot open " << path;
        return lines;
    }
    auto reader = std::make_unique<quor::line_reader>();
    quor::start_line_reader(reader.get(), &source);
    quor::line_view line{};
    while (quor::read_line(reader.get(), &line)) {
        std::string text(line.begin, line.end);
        const bool in_place = line.begin != reader->line_buffer;
        if (in_place && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.erase(text.size() - 2, 1);
        }
        lines.push_back(text);
    }
    quor::close_file_source(&source);
    return lines;
}

// Readable differences: where the two sequences of lines part.
void expect_same_lines(const std::vector<std::string> &want, const std::vector<std::string> &got) {
    ASSERT_EQ(want.size(), got.size()) << "number of lines";
    for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(want[k], got[k]) << "line " << k;
    }
}

// Reads the file with the library and with the model, in several shapes of
// call, and expects the same status and the same bits in every slot.
void expect_same_reads(const std::string &raw, const std::string &path) {
    const std::int64_t line_count = static_cast<std::int64_t>(split_lines(raw).size());
    const std::int64_t shapes[][2] = {
        {3, line_count}, {1, line_count}, {2, line_count / 2 + 1}, {5, line_count}, {3, line_count + 1}};
    for (const auto &shape : shapes) {
        const std::int64_t fields = shape[0];
        const std::int64_t count = shape[1] < 1 ? 1 : shape[1];
        std::vector<double> initial(static_cast<std::size_t>(fields * count));
        for (std::size_t k = 0; k < initial.size(); ++k) {
            initial[k] = -static_cast<double>(k) - 0.25; // no value a field of these files gives
        }
        const model_values want = model_read(raw, fields, count, initial);
        std::vector<double> got = initial;
        const std::int32_t status = read_ascii_image(path.c_str(), static_cast<std::int32_t>(fields), 0, 0,
                                                     static_cast<std::int32_t>(count), 1, got.data());
        ASSERT_EQ(status, want.status) << "fields " << fields << ", lines " << count;
        for (std::size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(quor_test::bits_of(got[k]), quor_test::bits_of(want.values[k]))
                << "slot " << k << " (field " << k / static_cast<std::size_t>(count) << ", line "
                << k % static_cast<std::size_t>(count) << "), fields " << fields << ", lines " << count;
        }
    }
}

// ------------------------------------------------------------------ the files

// Data lines of exactly `size` bytes in all, the last one ending in LF.
std::string filler(std::size_t size, std::uint32_t seed = 1) {
    std::string text;
    std::uint32_t n = seed;
    while (size - text.size() > 24) {
        n = n * 1103515245U + 12345U;
        text += std::to_string(n % 1000) + " " + std::to_string(n / 1000 % 100000) + "," + std::to_string(n / 7 % 97) +
                ".5\n";
    }
    if (size > text.size()) {
        const std::size_t rest = size - text.size();
        text += std::string(rest - 1, '7') + "\n";
    }
    return text;
}

// A data line of exactly `length` bytes before its line end: numbers and
// delimiters.
std::string long_line(std::size_t length) {
    std::string line;
    for (int k = 0; line.size() < length; ++k) {
        line += std::to_string(k * 37 % 1000) + (k % 3 == 0 ? ";" : " ");
    }
    line.resize(length);
    return line;
}

const std::string k_header = "# block test\n* x y z\n";

struct file_case {
    const char *name;
    std::string bytes;
};

void PrintTo(const file_case &c, std::ostream *out) { *out << c.name << " (" << c.bytes.size() << " bytes)"; }

// Places `tail` so that its first byte is byte `offset` of the file, after a
// header and data lines.
std::string at_offset(std::size_t offset, const std::string &tail) {
    return k_header + filler(offset - k_header.size()) + tail;
}

std::vector<file_case> boundary_cases() {
    const std::size_t b = k_block_size;
    return {
        {"cr_lf_split_by_block_end", at_offset(b - 4, "1 2\r\n3 4 5\r\n")},
        {"cr_at_block_end_then_text", at_offset(b - 4, "1 2\r3 4 5\n6 7 8\n")},
        {"cr_lf_at_every_place", at_offset(b - 40,
                                           [] {
                                               std::string s;
                                               for (int k = 0; k < 30; ++k)
                                                   s += std::to_string(k) + " 1\r\n";
                                               return s;
                                           }())},
        {"line_crosses_block_end", at_offset(b - 10, "111 222 333 444 555 666\n1 2 3\n")},
        {"line_4095_straddles", at_offset(b - 2000, long_line(4094) + "\n1 2 3\n")},
        {"line_4096_straddles", at_offset(b - 2000, long_line(4095) + "\n1 2 3\n")},
        {"line_4095_crlf_straddles", at_offset(b - 2000, long_line(4094) + "\r\n1 2 3\n")},
        {"line_4096_crlf_straddles", at_offset(b - 2000, long_line(4095) + "\r\n1 2 3\n")},
        {"cut_before_cr_lf", at_offset(b - 4095, long_line(4095) + "\r\n1 2 3\n")},
        {"line_4095_ends_at_block_end", at_offset(b - 4095, long_line(4094) + "\n1 2 3\n")},
        {"line_4096_ends_at_block_end", at_offset(b - 4096, long_line(4095) + "\n1 2 3\n")},
        {"lines_near_limit_in_block",
         at_offset(100, long_line(4093) + "\n" + long_line(4094) + "\n" + long_line(4095) + "\n" + long_line(4094) +
                            "\r\n" + long_line(4095) + "\r\n" + long_line(9000) + "\n1 2\n")},
        {"long_line_many_blocks", at_offset(b - 3, long_line(3 * b) + "\n4 5 6\n")},
        {"eof_byte_in_second_block", at_offset(b + 100, "1 2 3\n4 5\x1a"
                                                        "6\n7 8 9\n")},
        {"eof_byte_first_in_second_block", at_offset(b, "\x1a"
                                                        "1 2 3\n")},
        {"eof_byte_after_cr_at_block_end", at_offset(b - 4, "1 2\r\x1a\n3 4 5\n")},
        {"eof_byte_mid_line_at_block_end", at_offset(b - 3, "12 \x1a"
                                                            "3 4\n")},
        {"zero_byte_at_block_end", at_offset(b - 3, "1 \0"
                                                    "2 3\n4 5 6\n" +
                                                        std::string("7\0\n8 9\n", 7))},
        {"zero_bytes_in_block", at_offset(500, std::string("1\0 2 3\n\0\n4 5 6\0\n7 8 9\n", 23))},
        {"last_line_without_lf", at_offset(b - 2, "1 2 3")},
        {"last_byte_cr", at_offset(b - 2, "1 2 3\r")},
        {"more_fields_than_taken", at_offset(b - 10, "1 2 3 4 5 6 7 8 9 10 11\n1 2 3 4 5 6\n")},
        {"delimiter_runs_and_lf_field", at_offset(b - 6, ",, 1 ;;2 : 3 ,\n\n;\n ,\n1\n")},
    };
}

std::vector<file_case> header_cases() {
    const std::size_t b = k_block_size;
    return {
        {"header_crosses_block_end", std::string(b - 5, '#') + "\n# more\n1 2 3\n4 5 6\n"},
        {"long_header_line_rest_is_data", "#" + std::string(4094, 'x') + "12 13 14\n1 2 3\n"},
        {"long_header_line_rest_is_header", "#" + std::string(4094, 'x') + "12 # 14\n1 2 3\n"},
        {"blank_line_ends_header", "# h\n\n1 2 3\n"},
        {"zero_byte_hides_marker", std::string("1 2\0#\n3 4 5\n", 12)},
        {"headers_only", "# a\n* b\n"},
        {"empty", ""},
    };
}

// Random files made mostly of numbers, with line feeds, carriage returns,
// zero bytes, markers and now and then a very long line or a 0x1A.
std::string random_file(std::uint32_t seed) {
    std::mt19937 rng(seed);
    const std::string pieces[] = {"1",  "23", "-4.5", "6e7", "0.125", " ",  ",", ";", ":",   "  ", ",;",
                                  "\n", "\n", "\n",   "\n",  "\r\n",  "\r", "#", "*", "abc", "\t", "."};
    std::string text = k_header;
    const std::size_t size = rng() % (3 * k_block_size);
    while (text.size() < size) {
        const std::uint32_t pick = rng() % 1000;
        if (pick == 0) {
            text += long_line(4090 + rng() % 12);
        } else if (pick == 1) {
            text += '\0';
        } else if (pick == 2 && rng() % 4 == 0) {
            text += '\x1a';
        } else {
            text += pieces[rng() % std::size(pieces)];
        }
    }
    return text;
}

// ------------------------------------------------------------------- the tests

TEST(BlockReader, ModelAgreesWithHandWrittenLines) {
    // The model itself, on the cases the format spells out.
    EXPECT_EQ(split_lines("a\r\nb\rc\n\r"), (std::vector<std::string>{"a\n", "b\rc\n", "\r"}));
    EXPECT_EQ(split_lines("1 2\n3\x1a 4\n"), (std::vector<std::string>{"1 2\n", "3"}));
    const std::vector<std::string> cut = split_lines(std::string(4095, 'x') + "\n");
    ASSERT_EQ(cut.size(), 2U);
    EXPECT_EQ(cut[0].size(), 4095U);
    EXPECT_EQ(cut[1], "\n");
    EXPECT_EQ(split_lines(std::string(4094, 'x') + "\r\n").size(), 1U);
}

class BlockBoundary : public testing::TestWithParam<file_case> {};

TEST_P(BlockBoundary, SameLinesAsTheModel) {
    const file_case &c = GetParam();
    expect_same_lines(split_lines(c.bytes), reader_lines(write_file(c.name, c.bytes)));
}

TEST_P(BlockBoundary, SameValuesAndStatusAsTheModel) {
    const file_case &c = GetParam();
    expect_same_reads(c.bytes, write_file(c.name, c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, BlockBoundary, testing::ValuesIn(boundary_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Headers, BlockBoundary, testing::ValuesIn(header_cases()), case_name);

TEST(BlockReader, RandomFilesReadAsTheModelReadsThem) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string bytes = random_file(seed);
        const std::string path = write_file("random", bytes);
        expect_same_lines(split_lines(bytes), reader_lines(path));
        expect_same_reads(bytes, path);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
