// SPDX-License-Identifier: MIT
// The inspection of ascii_image_dump: the likely mistakes of a table of
// fixture files, each with its first line; and, on every file of the fuzz
// corpus and the fixtures, counts that agree with the reference model of the
// format, and suggested counts with which a read returns OK and writes every
// slot whose field holds a number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image_inspection.h"
#include "support/format_model.h"
#include "support/image_files.h"

namespace {

using quor::mistake_kind;

std::string source_path(const std::string &relative) { return std::string(QUOR_SOURCE_DIR) + "/" + relative; }

std::string file_bytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

quor::image_inspection inspect(const std::string &path) {
    quor::image_inspection inspection{};
    EXPECT_TRUE(quor::inspect_image(path.c_str(), &inspection)) << path;
    return inspection;
}

struct fixture_case {
    const char *file;
    std::vector<std::pair<mistake_kind, std::uint64_t>> mistakes; // kind, first line
    std::uint64_t header_lines;
    std::uint64_t data_lines;
    std::uint64_t suggested_fields; // 0: no suggestion
};

TEST(Inspection, NamesEachLikelyMistakeWithItsFirstLine) {
    const fixture_case cases[] = {
        {"examples/sample.txt", {{mistake_kind::trailing_lines, 7}}, 2, 4, 3},
        {"tests/inspect/tab_separated.txt", {{mistake_kind::tab, 2}}, 1, 3, 1},
        {"tests/inspect/decimal_comma.txt", {{mistake_kind::decimal_comma, 2}}, 1, 3, 4},
        {"tests/inspect/decimal_comma_semicolon.txt", {{mistake_kind::decimal_comma, 2}}, 1, 2, 4},
        {"tests/inspect/unmarked_header.txt", {{mistake_kind::unmarked_header, 1}}, 0, 3, 3},
        {"tests/inspect/blank_before_data.txt", {{mistake_kind::unmarked_header, 2}}, 1, 3, 2},
        {"tests/inspect/trailer.txt", {{mistake_kind::trailing_lines, 5}}, 1, 3, 2},
        {"tests/inspect/carriage_returns_only.txt", {{mistake_kind::carriage_return, 1}}, 0, 2, 3},
        {"tests/inspect/end_of_file_byte.txt", {{mistake_kind::end_of_file_byte, 4}}, 1, 2, 2},
        {"tests/inspect/zero_byte.txt", {{mistake_kind::zero_byte, 3}}, 1, 3, 2},
        {"tests/inspect/cut_line.txt", {{mistake_kind::cut_line, 2}}, 1, 3, 3},
        {"tests/inspect/no_number.txt", {{mistake_kind::trailing_lines, 2}}, 1, 0, 0},
        // No mistake: commas as delimiters, CR LF line ends, trailing spaces,
        // lines of different lengths.
        {"tests/inspect/comma_separated.txt", {}, 1, 2, 3},
        {"tests/inspect/mixed_delimiters.txt", {}, 1, 3, 3},
        {"tests/inspect/crlf.txt", {}, 1, 3, 2},
        {"tests/inspect/trailing_delimiters.txt", {}, 1, 3, 3},
        {"tests/inspect/ragged.txt", {}, 1, 5, 2},
    };
    for (const fixture_case &c : cases) {
        SCOPED_TRACE(c.file);
        const quor::image_inspection inspection = inspect(source_path(c.file));
        std::vector<std::pair<mistake_kind, std::uint64_t>> found;
        for (std::size_t k = 0; k < quor::k_mistake_kinds; ++k) {
            const auto kind = static_cast<mistake_kind>(k);
            if (quor::mistake(inspection, kind).lines != 0) {
                found.emplace_back(kind, quor::mistake(inspection, kind).first_line);
            }
        }
        EXPECT_EQ(found, c.mistakes);
        EXPECT_EQ(inspection.header_lines, c.header_lines);
        EXPECT_EQ(inspection.data_lines, c.data_lines);
        EXPECT_EQ(inspection.has_suggestion, c.suggested_fields != 0);
        if (inspection.has_suggestion) {
            EXPECT_EQ(inspection.suggested_fields_per_line, c.suggested_fields);
        }
    }
}

TEST(Inspection, FailsOnlyWhereTheReadCannotOpen) {
    quor::image_inspection inspection{};
    EXPECT_FALSE(quor::inspect_image(source_path("tests/inspect/missing.txt").c_str(), &inspection));
    EXPECT_FALSE(quor::inspect_image(source_path("tests/inspect").c_str(), &inspection));
    EXPECT_FALSE(quor::inspect_image("", &inspection));
}

// The counts of a file by the reference model, as docs/inspect.md defines
// them.
struct model_counts {
    std::uint64_t lines = 0;
    std::uint64_t header_lines = 0;
    std::uint64_t data_lines = 0;
    std::uint64_t trailing_lines = 0;
    std::uint64_t first_fields = 0;
    std::uint64_t fields = 0;
    std::uint64_t fields_without_number = 0;
    bool has_data_line = false;
};

model_counts count_by_model(const std::string &raw) {
    const std::vector<std::string> lines = quor_model::split_lines(raw);
    model_counts counts;
    counts.lines = lines.size();
    std::size_t first = 0;
    while (first < lines.size() && quor_model::is_header_line(lines[first])) {
        ++first;
    }
    counts.header_lines = first;
    counts.has_data_line = first < lines.size();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> per_line; // fields, without a number
    std::size_t counted = 0;
    for (std::size_t k = first; k < lines.size(); ++k) {
        std::string_view text = quor_model::line_content(lines[k]);
        if (!text.empty() && text.back() == '\n') {
            text.remove_suffix(1);
        }
        std::uint64_t without_number = 0;
        const std::vector<quor_model::field_span> fields = quor_model::split_fields(text);
        for (const quor_model::field_span &field : fields) {
            without_number += quor_model::starts_with_number(text.substr(field.start, field.length)) ? 0 : 1;
        }
        per_line.emplace_back(fields.size(), without_number);
        if (without_number != fields.size()) {
            counted = per_line.size();
        }
    }
    counts.data_lines = counted;
    counts.trailing_lines = per_line.size() - counted;
    for (std::size_t k = 0; k < counted; ++k) {
        counts.fields += per_line[k].first;
        counts.fields_without_number += per_line[k].second;
    }
    counts.first_fields = counted != 0 ? per_line.front().first : 0;
    return counts;
}

// A read with the suggested counts returns OK, and writes exactly the slots
// whose field holds a number.
void expect_suggestion_reads(const std::string &path, const std::string &raw,
                             const quor::image_inspection &inspection) {
    const auto fields = static_cast<std::int32_t>(inspection.suggested_fields_per_line);
    const auto lines = static_cast<std::int32_t>(inspection.suggested_data_line_count);
    const quor_test::read_result read = quor_test::read_image(path, fields, lines);
    ASSERT_EQ(read.status, ASCII_IMAGE_OK);
    const quor_model::model_result model = quor_model::model_read(raw, fields, lines);
    ASSERT_EQ(model.status, ASCII_IMAGE_OK);
    std::vector<bool> holds_number(read.values.size());
    for (const quor_model::model_field &field : model.fields) {
        holds_number[static_cast<std::size_t>(field.field * lines + field.line)] =
            quor_model::starts_with_number(model.text_of(field));
    }
    for (std::size_t slot = 0; slot < read.values.size(); ++slot) {
        EXPECT_EQ(!quor_test::is_untouched(read.values[slot]), holds_number[slot]) << "slot " << slot;
    }
}

// Every fact of two inspections, for a comparison.
auto facts_of(const quor::image_inspection &i) {
    std::vector<std::uint64_t> facts = {i.lines,
                                        i.header_lines,
                                        i.first_data_line,
                                        i.data_lines,
                                        i.trailing_lines,
                                        i.fields,
                                        i.fields_without_number,
                                        i.has_suggestion ? 1U : 0U,
                                        i.suggested_fields_per_line,
                                        i.suggested_data_line_count};
    if (i.data_lines != 0) {
        const quor::fields_per_line_facts &f = i.fields_per_line;
        facts.insert(facts.end(), {f.first, f.most_common, f.min, f.max, f.first_change_line});
    }
    for (const quor::mistake_lines &m : i.mistakes) {
        facts.insert(facts.end(), {m.first_line, m.lines});
    }
    return facts;
}

// The inspection of one file: both roads find the same facts, its counts
// are the model's, and its suggestion reads.
void check_inspection(const std::string &path, const std::string &raw) {
    SCOPED_TRACE(path);
    const quor::image_inspection inspection = inspect(path);
    quor::image_inspection line_by_line{};
    ASSERT_TRUE(quor::inspect_image(path.c_str(), &line_by_line, false));
    EXPECT_EQ(facts_of(inspection), facts_of(line_by_line));
    const model_counts expected = count_by_model(raw);
    EXPECT_EQ(inspection.lines, expected.lines);
    EXPECT_EQ(inspection.header_lines, expected.header_lines);
    EXPECT_EQ(inspection.first_data_line != 0, expected.has_data_line);
    EXPECT_EQ(inspection.data_lines, expected.data_lines);
    EXPECT_EQ(inspection.trailing_lines, expected.trailing_lines);
    EXPECT_EQ(inspection.fields, expected.fields);
    EXPECT_EQ(inspection.fields_without_number, expected.fields_without_number);
    EXPECT_EQ(inspection.has_suggestion, expected.data_lines != 0);
    if (inspection.has_suggestion) {
        EXPECT_EQ(inspection.fields_per_line.first, expected.first_fields);
        expect_suggestion_reads(path, raw, inspection);
    }
}

TEST(Inspection, AgreesWithTheFormatAndTheReadOnEveryCorpusFile) {
    std::vector<std::string> paths;
    for (const char *folder : {"fuzz/corpus/read", "tests/inspect", "examples"}) {
        for (const auto &entry : std::filesystem::directory_iterator(source_path(folder))) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                paths.push_back(entry.path().string());
            }
        }
    }
    ASSERT_GT(paths.size(), 100U);
    for (const std::string &path : paths) {
        check_inspection(path, file_bytes(path));
    }
}

// Files of the bytes that matter, lines up to a few 64-byte words long (the
// field index's unit) and a few long enough to be cut.
TEST(Inspection, AgreesWithTheFormatAndTheReadOnRandomFiles) {
    const std::string alphabet = "0123456789-+.e,, ;:\r\n\n\n\t#xz";
    std::mt19937 random(16);
    const quor_test::temp_folder folder;
    for (int file = 0; file < 400; ++file) {
        std::string raw;
        const int lines = static_cast<int>(random() % 40);
        for (int line = 0; line < lines; ++line) {
            const std::size_t length = random() % 16 == 0 ? 4090 + random() % 20 : random() % 150;
            for (std::size_t k = 0; k < length; ++k) {
                raw += alphabet[random() % alphabet.size()];
            }
            raw += random() % 4 == 0 ? "\r\n" : "\n";
        }
        check_inspection(folder.write("random.txt", raw), raw);
    }
}

} // namespace
