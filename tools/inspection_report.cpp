// SPDX-License-Identifier: MIT
#include "inspection_report.h"

#include <cstring>
#include <string>

namespace quor {
namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string plural(std::uint64_t count, const char *one, const char *many) {
    return number(count) + " " + (count == 1 ? one : many);
}

// Written so that a shell takes it as one word.
std::string shell_word(const char *text) {
    const char *const plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+,:@%=";
    if (text[0] != '\0' && std::strspn(text, plain) == std::strlen(text)) {
        return text;
    }
    std::string word = "'";
    for (const char *c = text; *c != '\0'; ++c) {
        word += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    }
    return word + "'";
}

// Every byte outside 0x20-0x7E, and '"' and '\', as \u00XX.
std::string json_string(const char *text) {
    std::string out = "\"";
    for (const char *c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(byte));
            out += escape;
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

std::string line_or_null(std::uint64_t line) { return line == 0 ? "null" : number(line); }

// What a mistake means to the reader of the file, for the text report.
std::string mistake_text(mistake_kind kind, const mistake_lines &where) {
    const std::string on = where.lines == 1 ? "" : " (" + plural(where.lines, "line", "lines") + ")";
    switch (kind) {
    case mistake_kind::tab:
        return "a tab inside a field: tab is no delimiter, so \"1<TAB>2\" reads as 1" + on;
    case mistake_kind::decimal_comma:
        return "a decimal comma: the comma is a delimiter, so \"1,5\" reads as 1 and 5" + on;
    case mistake_kind::unmarked_header:
        return "the first data line holds no number: a header line without '#' or '*', or a blank line, "
               "read as data line 0";
    case mistake_kind::carriage_return:
        return "a carriage return not before a line feed: it ends no line" + on;
    case mistake_kind::end_of_file_byte:
        return "a byte 0x1A ends the input here: nothing after it is read";
    case mistake_kind::zero_byte:
        return "a zero byte hides the rest of its line" + on;
    case mistake_kind::cut_line:
        return "a line longer than 4095 bytes is cut there: its rest reads as a line of its own" + on;
    case mistake_kind::trailing_lines:
        return plural(where.lines, "line", "lines") + " after the last data line " +
               (where.lines == 1 ? "holds" : "hold") + " no number: not counted";
    }
    return "";
}

std::string line_range(std::uint64_t first, std::uint64_t count) {
    if (count == 1) {
        return " (line " + number(first) + ")";
    }
    return count == 0 ? "" : " (lines " + number(first) + " to " + number(first + count - 1) + ")";
}

std::string text_report(const char *path, const image_inspection &facts) {
    std::string out = std::string(path) + "\n";
    out += "  lines            " + number(facts.lines) + "\n";
    out += "  header lines     " + number(facts.header_lines) + line_range(1, facts.header_lines) + "\n";
    if (facts.first_data_line == 0) {
        out += "  data lines       none: every line holds '#' or '*', or the file is empty\n";
    } else {
        out += "  data lines       " + number(facts.data_lines) + line_range(facts.first_data_line, facts.data_lines) +
               "\n";
    }
    if (facts.data_lines != 0) {
        const fields_per_line_facts &fields = facts.fields_per_line;
        out += "  fields per line  " + number(fields.most_common) + " most common";
        if (fields.min != fields.max) {
            out += ", " + number(fields.min) + " to " + number(fields.max) + ", first change at line " +
                   number(fields.first_change_line);
        }
        out += "\n";
        out += "  fields           " + number(facts.fields) + ", " + number(facts.fields_without_number) +
               " without a number\n";
    }
    bool any = false;
    for (std::size_t k = 0; k < k_mistake_kinds; ++k) {
        const auto kind = static_cast<mistake_kind>(k);
        const mistake_lines &where = mistake(facts, kind);
        if (where.lines == 0) {
            continue;
        }
        out += any ? "" : "likely mistakes\n";
        any = true;
        out += "  line " + number(where.first_line) + ": " + mistake_text(kind, where) + "\n";
    }
    if (facts.has_suggestion) {
        out += "read it with\n  ascii_image_dump " + shell_word(path) + " " + number(facts.suggested_fields_per_line) +
               " 0 0 " + number(facts.suggested_data_line_count) + " 1\n";
    } else if (facts.first_data_line != 0) {
        out += facts.data_lines == 0 ? "no field holds a number: nothing to read\n"
                                     : "more data lines than one call can read\n";
    }
    return out;
}

std::string json_report(const char *path, const image_inspection &facts) {
    std::string out = "{\n";
    out += "  \"path\": " + json_string(path) + ",\n";
    out += "  \"lines\": " + number(facts.lines) + ",\n";
    out += "  \"header_lines\": " + number(facts.header_lines) + ",\n";
    out += "  \"first_data_line\": " + line_or_null(facts.first_data_line) + ",\n";
    out += "  \"data_lines\": " + number(facts.data_lines) + ",\n";
    out += "  \"trailing_lines\": " + number(facts.trailing_lines) + ",\n";
    if (facts.data_lines == 0) {
        out += "  \"fields_per_line\": null,\n";
    } else {
        const fields_per_line_facts &fields = facts.fields_per_line;
        out += "  \"fields_per_line\": {\"first\": " + number(fields.first) +
               ", \"most_common\": " + number(fields.most_common) + ", \"min\": " + number(fields.min) +
               ", \"max\": " + number(fields.max) +
               ", \"first_change_line\": " + line_or_null(fields.first_change_line) + "},\n";
    }
    out += "  \"fields\": " + number(facts.fields) + ",\n";
    out += "  \"fields_without_number\": " + number(facts.fields_without_number) + ",\n";
    out += "  \"mistakes\": {";
    const char *separator = "";
    for (std::size_t k = 0; k < k_mistake_kinds; ++k) {
        const auto kind = static_cast<mistake_kind>(k);
        const mistake_lines &where = mistake(facts, kind);
        if (where.lines != 0) {
            out += separator + std::string("\"") + mistake_key(kind) +
                   "\": {\"first_line\": " + number(where.first_line) + ", \"lines\": " + number(where.lines) + "}";
            separator = ", ";
        }
    }
    out += "},\n";
    if (!facts.has_suggestion) {
        out += "  \"suggested\": null\n";
    } else {
        const std::string fields = number(facts.suggested_fields_per_line);
        const std::string lines = number(facts.suggested_data_line_count);
        out += "  \"suggested\": {\"fields_per_line\": " + fields + ", \"data_line_count\": " + lines +
               ", \"field_counts\": [" + fields + ", 0, 0], \"extents\": [" + lines + ", 1]}\n";
    }
    return out + "}\n";
}

bool write_all(std::FILE *stream, const std::string &text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

} // namespace

bool write_inspection_text(std::FILE *stream, const char *path, const image_inspection &inspection) {
    return write_all(stream, text_report(path, inspection));
}

bool write_inspection_json(std::FILE *stream, const char *path, const image_inspection &inspection) {
    return write_all(stream, json_report(path, inspection));
}

} // namespace quor
