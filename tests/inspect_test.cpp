// SPDX-License-Identifier: MIT
// The inspection library: the likely mistakes and the advice of a table of
// fixture files; and, on every file of the fuzz corpus, the fixtures and
// random files, counts that agree with the reference model of the format,
// and suggested counts with which a read returns OK and stores exactly the
// numbers the inspection says, counted apart from the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image_inspection.h"
#include "quor_ascii_image_inspection.h"
#include "support/convert_text.h"
#include "support/format_model.h"
#include "support/image_files.h"

namespace {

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

// The mistakes of an inspection as the library lists them: in line order.
std::vector<std::pair<std::string, std::uint64_t>> listed_mistakes(const quor::image_inspection &facts) {
    std::vector<std::pair<std::uint64_t, std::int32_t>> order;
    for (std::int32_t kind = 1; kind < static_cast<std::int32_t>(quor::k_mistake_kinds); ++kind) {
        if (quor::mistake(facts, kind).lines != 0) {
            order.emplace_back(quor::mistake(facts, kind).first_line, kind);
        }
    }
    std::sort(order.begin(), order.end());
    std::vector<std::pair<std::string, std::uint64_t>> listed;
    for (const auto &[line, kind] : order) {
        listed.emplace_back(ascii_image_mistake_name(kind), line);
    }
    return listed;
}

struct fixture_case {
    const char *file;
    std::vector<std::pair<std::string, std::uint64_t>> mistakes; // kind, first line, in line order
    std::int32_t advice;
    std::uint64_t blocking_line;
    std::uint64_t suggested_fields; // 0: no counts suggested
    std::uint64_t suggested_lines;
    std::uint64_t numbers_left_out;
};

constexpr std::int32_t all = ASCII_IMAGE_ADVICE_READS_ALL;
constexpr std::int32_t part = ASCII_IMAGE_ADVICE_READS_PART;
constexpr std::int32_t none = ASCII_IMAGE_ADVICE_NO_COUNTS;
constexpr std::int32_t nothing = ASCII_IMAGE_ADVICE_NOTHING_TO_READ;

// Each fixture of tests/inspect/ with the mistakes and the advice it must
// give; tests/inspect/README.md says what each one shows.
TEST(Inspection, NamesEachLikelyMistakeAndTheCountsThatReadEveryNumber) {
    const fixture_case cases[] = {
        {"examples/sample.txt", {{"few_fields", 6}, {"trailing_lines", 7}}, part, 6, 3, 4, 1},
        {"tests/inspect/blank_after_header.txt", {{"unmarked_header", 2}}, part, 2, 2, 3, 2},
        {"tests/inspect/blank_before_data.txt", {{"unmarked_header", 2}}, part, 2, 2, 3, 0},
        {"tests/inspect/blocks.txt", {{"line_without_number", 5}}, part, 5, 2, 11, 9},
        {"tests/inspect/byte_order_mark.txt", {{"byte_order_mark", 1}}, part, 1, 3, 2, 1},
        {"tests/inspect/byte_order_mark_tab.txt", {{"unmarked_header", 1}, {"byte_order_mark", 1}}, part, 1, 1, 2, 1},
        {"tests/inspect/empty_cells.txt", {{"empty_cell", 2}}, part, 2, 4, 4, 0},
        {"tests/inspect/gzip_file.txt.gz", {{"not_text", 1}}, none, 1, 0, 0, 0},
        {"tests/inspect/tab_hiding_nothing.txt", {}, all, 0, 2, 2, 0},
        {"tests/inspect/text_after_number.txt", {{"unmarked_header", 1}, {"text_after_number", 2}}, part, 1, 2, 3, 0},
        {"tests/inspect/zero_byte_no_number.txt", {{"zero_byte", 1}, {"trailing_lines", 1}}, nothing, 0, 0, 0, 0},
        {"tests/inspect/carriage_returns_only.txt", {{"carriage_return", 1}, {"few_fields", 2}}, part, 1, 3, 2, 1},
        {"tests/inspect/comma_separated.txt", {}, all, 0, 3, 2, 0},
        {"tests/inspect/crlf.txt", {}, all, 0, 2, 3, 0},
        {"tests/inspect/cut_line.txt", {{"cut_line", 2}, {"few_fields", 3}}, part, 2, 2048, 1, 54},
        {"tests/inspect/decimal_comma.txt", {{"decimal_comma", 2}}, none, 2, 0, 0, 12},
        {"tests/inspect/decimal_comma_semicolon.txt", {{"decimal_comma", 2}}, none, 2, 0, 0, 7},
        {"tests/inspect/end_of_file_byte.txt", {{"end_of_file_byte", 4}}, part, 4, 2, 2, 0},
        {"tests/inspect/header_with_number.txt", {{"unmarked_header", 1}}, part, 1, 3, 3, 0},
        {"tests/inspect/matrix_and_blank.txt", {{"line_without_number", 5}}, part, 5, 10, 3, 30},
        {"tests/inspect/mistakes_in_line_order.txt", {{"tab", 2}, {"few_fields", 2}}, part, 2, 3, 4, 2},
        {"tests/inspect/mixed_delimiters.txt", {}, all, 0, 3, 3, 0},
        {"tests/inspect/named_columns.txt", {{"tab", 2}, {"unmarked_header", 2}}, part, 2, 1, 4, 6},
        {"tests/inspect/no_number.txt", {{"trailing_lines", 2}}, nothing, 0, 0, 0, 0},
        {"tests/inspect/ragged.txt", {{"few_fields", 5}}, part, 5, 2, 5, 3},
        {"tests/inspect/tab_separated.txt", {{"tab", 2}}, part, 2, 1, 3, 6},
        {"tests/inspect/text_only.txt", {{"trailing_lines", 1}}, nothing, 0, 0, 0, 0},
        {"tests/inspect/title_and_names.txt", {{"unmarked_header", 1}}, part, 1, 4, 4, 0},
        {"tests/inspect/trailer.txt", {{"trailing_lines", 5}}, all, 0, 2, 3, 0},
        {"tests/inspect/trailing_delimiters.txt", {}, all, 0, 3, 3, 0},
        {"tests/inspect/unmarked_header.txt", {{"unmarked_header", 1}}, part, 1, 3, 3, 0},
        {"tests/inspect/zero_byte.txt", {{"zero_byte", 3}}, part, 3, 2, 3, 0},
    };
    for (const fixture_case &c : cases) {
        SCOPED_TRACE(c.file);
        const quor::image_inspection inspection = inspect(source_path(c.file));
        EXPECT_EQ(listed_mistakes(inspection), c.mistakes);
        const quor::advice_facts &advice = inspection.advice;
        EXPECT_EQ(advice.advice, c.advice);
        EXPECT_EQ(advice.blocking_line, c.blocking_line);
        EXPECT_EQ(advice.fields_per_line, c.suggested_fields);
        EXPECT_EQ(advice.data_line_count, c.suggested_lines);
        EXPECT_EQ(advice.numbers - advice.numbers_read, c.numbers_left_out);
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

// The numbers of a data line as a person sees them, counted apart from the
// library: its text split at the delimiters and at tabs, a byte-order mark
// at the file's start dropped; each piece that starts with a number.
std::vector<std::uint64_t> numbers_seen(std::string_view text, bool file_start) {
    if (file_start && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<std::uint64_t> numbers;
    std::size_t k = 0;
    while (k < text.size()) {
        const std::size_t end = text.find_first_of(" ,;:\t", k);
        const std::string_view piece = text.substr(k, end == std::string_view::npos ? text.npos : end - k);
        if (!piece.empty() && quor_model::starts_with_number(piece)) {
            numbers.push_back(quor_test::convert_text(piece).bits);
        }
        k = end == std::string_view::npos ? text.size() : end + 1;
    }
    return numbers;
}

std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The cells of a data line as a person sees them: spaces and tabs part
// cells, and a delimiter other than a space stands between two cells (so
// ",," has an empty cell between), unless `runs_collapse`: a file that mixes
// delimiters uses runs of them as one separator. A cell holds a number when
// all of it is one. nullopt: no number.
std::vector<std::optional<std::uint64_t>> cells_seen(std::string_view text, bool runs_collapse) {
    const auto blank = [&](std::size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
    const auto separator = [&](std::size_t at) {
        return at < text.size() && (text[at] == ',' || text[at] == ';' || text[at] == ':');
    };
    std::vector<std::optional<std::uint64_t>> cells;
    std::size_t k = 0;
    while (blank(k) || (runs_collapse && separator(k))) {
        ++k;
    }
    while (k < text.size()) {
        const std::size_t start = k;
        while (k < text.size() && !blank(k) && !separator(k)) {
            ++k;
        }
        const std::string cell(text.substr(start, k - start));
        char *end = nullptr;
        std::strtod(cell.c_str(), &end);
        const bool number = quor_model::starts_with_number(cell) && end == cell.c_str() + cell.size();
        cells.push_back(number ? std::optional<std::uint64_t>(quor_test::convert_text(cell).bits) : std::nullopt);
        while (blank(k)) {
            ++k;
        }
        if (separator(k)) {
            ++k;
            while (blank(k) || (runs_collapse && separator(k))) {
                ++k;
            }
            if (k == text.size()) {
                cells.emplace_back();
            }
        }
    }
    return cells;
}

// Where the inspection says a read stores every number, each stands in its
// cell: plane f of each line holds the number of its cell f, and no number
// where that cell holds none.
void expect_every_cell_read(const std::string &raw, const quor::image_inspection &facts,
                            const quor_test::read_result &read) {
    const auto fields = static_cast<std::size_t>(facts.advice.fields_per_line);
    const auto lines = static_cast<std::size_t>(facts.advice.data_line_count);
    const std::vector<std::string> file_lines = quor_model::split_lines(raw);
    // The delimiters other than spaces of every data line: a file with one
    // of them alone means an empty cell by two.
    std::set<char> separators;
    for (std::size_t k = facts.first_data_line - 1; k < file_lines.size(); ++k) {
        for (const char c : file_lines[k]) {
            if (c == ',' || c == ';' || c == ':') {
                separators.insert(c);
            }
        }
    }
    for (std::size_t k = 0; k < lines; ++k) {
        std::string_view text = quor_model::line_content(file_lines[facts.first_data_line - 1 + k]);
        text = text.substr(0, text.find('\n'));
        // A line whose numbers moved left has fewer fields than most.
        const bool moved = cells_seen(text, true).size() < facts.fields_per_line.most_common;
        const std::vector<std::optional<std::uint64_t>> cells = cells_seen(text, separators.size() != 1 && !moved);
        for (std::size_t f = 0; f < std::max(fields, cells.size()); ++f) {
            const std::optional<std::uint64_t> seen = f < cells.size() ? cells[f] : std::nullopt;
            if (f >= fields) {
                EXPECT_FALSE(seen.has_value()) << "line " << facts.first_data_line + k << " cell " << f;
                continue;
            }
            const double value = read.values[f * lines + k];
            const bool stored = !quor_test::is_untouched(value);
            EXPECT_EQ(stored, seen.has_value())
                << "line " << facts.first_data_line + k << " cell " << f << ": " << text;
            if (stored && seen.has_value()) {
                EXPECT_EQ(bits_of(value), *seen) << "line " << facts.first_data_line + k << " cell " << f;
            }
        }
    }
}

// A read with the suggested counts returns OK, and of the numbers of the
// data lines it stores as many as the inspection says, each in its line:
// matched in order against the numbers seen, the first one it misses on the
// line the inspection names. Where the inspection says it reads them all,
// it stores every one.
void expect_suggestion_reads(const std::string &path, const std::string &raw, const quor::image_inspection &facts) {
    const quor::advice_facts &advice = facts.advice;
    const auto fields = static_cast<std::int32_t>(advice.fields_per_line);
    const auto lines = static_cast<std::int32_t>(advice.data_line_count);
    const quor_test::read_result read = quor_test::read_image(path, fields, lines);
    ASSERT_EQ(read.status, ASCII_IMAGE_OK);
    const std::vector<std::string> file_lines = quor_model::split_lines(raw);
    std::uint64_t numbers = 0;
    std::uint64_t stored = 0;
    std::uint64_t first_missed = 0;
    for (std::uint64_t k = 0; k < facts.data_lines; ++k) {
        const std::uint64_t line = facts.first_data_line + k;
        std::string_view text = quor_model::line_content(file_lines[line - 1]);
        text = text.substr(0, text.find('\n'));
        const std::vector<std::uint64_t> seen = numbers_seen(text, line == 1);
        // Each stored value is the next number seen that it equals; the ones
        // stepped over are missed.
        std::size_t matched = 0;
        std::size_t next = 0;
        for (std::int32_t field = 0; k < static_cast<std::uint64_t>(lines) && field < fields; ++field) {
            const double value = read.values[static_cast<std::size_t>(field * lines) + k];
            if (quor_test::is_untouched(value)) {
                continue;
            }
            while (next < seen.size() && seen[next] != bits_of(value)) {
                ++next;
            }
            if (next < seen.size()) {
                ++matched;
                ++next;
            }
        }
        numbers += seen.size();
        stored += matched;
        if (matched != seen.size() && first_missed == 0) {
            first_missed = line;
        }
    }
    EXPECT_EQ(advice.numbers, numbers);
    EXPECT_EQ(advice.numbers_read, stored);
    EXPECT_EQ(advice.left_out_from_line, first_missed);
    if (advice.advice == ASCII_IMAGE_ADVICE_READS_ALL) {
        EXPECT_EQ(stored, numbers);
        expect_every_cell_read(raw, facts, read);
    }
}

// Where the inspection gives counts for the fixed copy, the fix's copy is
// read whole with them.
int32_t QUOR_ASCII_IMAGE_CALL append_piece(void *context, const char *bytes, uint64_t length) {
    static_cast<std::string *>(context)->append(bytes, static_cast<std::size_t>(length));
    return 0;
}

void expect_fixed_copy_reads(const std::string &path, const quor::advice_facts &advice) {
    std::string copy;
    ascii_image_fix fix{};
    fix.struct_size = sizeof fix;
    ASSERT_EQ(fix_ascii_image(path.c_str(), append_piece, &copy, &fix), ASCII_IMAGE_INSPECTION_OK);
    const quor_test::temp_folder folder;
    const quor::image_inspection fixed = inspect(folder.write("fixed.txt", copy));
    EXPECT_EQ(fixed.advice.advice, ASCII_IMAGE_ADVICE_READS_ALL) << copy;
    EXPECT_EQ(fixed.advice.fields_per_line, advice.fixed_fields_per_line);
    EXPECT_EQ(fixed.advice.data_line_count, advice.fixed_data_line_count);
}

// Every fact of two inspections, for a comparison.
auto facts_of(const quor::image_inspection &i) {
    const quor::advice_facts &a = i.advice;
    std::vector<std::uint64_t> facts = {i.lines,
                                        i.header_lines,
                                        i.first_data_line,
                                        i.data_lines,
                                        i.trailing_lines,
                                        i.fields,
                                        i.fields_without_number,
                                        static_cast<std::uint64_t>(a.advice),
                                        static_cast<std::uint64_t>(a.blocking_kind),
                                        a.blocking_line,
                                        a.fields_per_line,
                                        a.data_line_count,
                                        a.numbers,
                                        a.numbers_read,
                                        a.left_out_from_line,
                                        a.fixed_fields_per_line,
                                        a.fixed_data_line_count};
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
// are the model's, and its suggestion reads what it says it reads.
void check_inspection(const std::string &path, const std::string &raw) {
    SCOPED_TRACE(path);
    const quor::image_inspection inspection = inspect(path);
    quor::image_inspection line_by_line{};
    ASSERT_TRUE(quor::inspect_image(path.c_str(), &line_by_line, false));
    EXPECT_EQ(facts_of(inspection), facts_of(line_by_line));
    if (quor::mistake(inspection, ASCII_IMAGE_MISTAKE_NOT_TEXT).lines != 0) {
        // Named as no text, and nothing else; and so it is: its first bytes
        // hold one that no line of text does.
        EXPECT_EQ(listed_mistakes(inspection), (std::vector<std::pair<std::string, std::uint64_t>>{{"not_text", 1}}));
        EXPECT_EQ(inspection.advice.advice, ASCII_IMAGE_ADVICE_NO_COUNTS);
        EXPECT_TRUE(std::any_of(raw.begin(),
                                raw.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(raw.size(), 4096)),
                                [](char c) {
                                    return static_cast<unsigned char>(c) < 0x09 ||
                                           static_cast<unsigned char>(c) >= 0x7F || (c > '\r' && c < ' ');
                                }));
        return;
    }
    const model_counts expected = count_by_model(raw);
    EXPECT_EQ(inspection.lines, expected.lines);
    EXPECT_EQ(inspection.header_lines, expected.header_lines);
    EXPECT_EQ(inspection.first_data_line != 0, expected.has_data_line);
    EXPECT_EQ(inspection.data_lines, expected.data_lines);
    EXPECT_EQ(inspection.trailing_lines, expected.trailing_lines);
    EXPECT_EQ(inspection.fields, expected.fields);
    EXPECT_EQ(inspection.fields_without_number, expected.fields_without_number);
    const std::int32_t advice = inspection.advice.advice;
    EXPECT_EQ(advice == ASCII_IMAGE_ADVICE_NOTHING_TO_READ, expected.data_lines == 0);
    if (expected.data_lines != 0) {
        EXPECT_EQ(inspection.fields_per_line.first, expected.first_fields);
    }
    if (advice == ASCII_IMAGE_ADVICE_READS_ALL || advice == ASCII_IMAGE_ADVICE_READS_PART) {
        expect_suggestion_reads(path, raw, inspection);
    }
    if (inspection.advice.fixed_fields_per_line != 0) {
        expect_fixed_copy_reads(path, inspection.advice);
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
        if (random() % 8 == 0) {
            raw.insert(0, "\xEF\xBB\xBF");
        }
        check_inspection(folder.write("random.txt", raw), raw);
    }
}

// Long runs of alike lines, which the inspection adds a word of bytes at a
// time, broken by lines of other kinds: another field count, a field
// without a number or one that only the conversion finds a number in,
// other commas and delimiters, a carriage return, a blank line, lines
// longer than a word.
TEST(Inspection, AgreesWithTheFormatAndTheReadOnRunsOfAlikeLines) {
    const std::vector<std::string> kinds = {"1 2 3\n",
                                            "-4 +5 6.5\n",
                                            "1, 2, 3\n",
                                            "1,5:2,5\n",
                                            "7,8,9\n",
                                            "1 2\n",
                                            "1 2 3 4\n",
                                            "x 2 3\n",
                                            "1 2 3 \n",
                                            "1 2\r3\n",
                                            "\n",
                                            "1 2 3\r\n",
                                            "# 1 2 3\n",
                                            "1;2;3\n",
                                            "1.5,2.5,3.5\n",
                                            "1,5 2\n",
                                            "1, 2 3\n",
                                            ".5 1 -2\n",
                                            "1 nan 2\n",
                                            " 1 2 3\n",
                                            ",1 2 3\n",
                                            "1,,2 3\n",
                                            "1 ,2 3\r\n",
                                            "-1 - 2\n",
                                            "1,2;3,4\r\n",
                                            "1 2 3 \r\n",
                                            "12345678901234567890 -2.5e-300 31415926535897932384626 4e4\n",
                                            "1.25, -2.5e+10, 3.0000000000000000000001, 77777777777777777\r\n"};
    std::mt19937 random(22);
    const quor_test::temp_folder folder;
    for (int file = 0; file < 300; ++file) {
        const std::string &usual = kinds[random() % kinds.size()];
        std::string raw = random() % 2 == 0 ? "# x y z\n" : "";
        const int lines = static_cast<int>(random() % 3000);
        for (int line = 0; line < lines; ++line) {
            raw += random() % 64 == 0 ? kinds[random() % kinds.size()] : usual;
        }
        check_inspection(folder.write("alike.txt", raw), raw);
    }
}

} // namespace
