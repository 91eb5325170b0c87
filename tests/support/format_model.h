// SPDX-License-Identifier: MIT
// A reference model of one read_ascii_image call, written for plainness
// rather than speed: the whole file is translated first, then cut into
// lines, then each line into fields, one byte at a time. It knows no
// numbers, only whether a field starts with one; a test that wants the
// values converts the fields it names (each from a zero-terminated copy of
// its line) or reads the plain integers among them.
//
// Shared by the block reader's test and the fuzz target of the whole call.
#ifndef QUOR_TEST_FORMAT_MODEL_H
#define QUOR_TEST_FORMAT_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quor_ascii_image.h"

namespace quor_model {

// The most bytes a line holds, its line feed included; a longer one goes on
// as the next line.
inline constexpr std::size_t k_line_limit = 4095;

// Text-mode translation of a disk file: the first 0x1A ends the input, and a
// carriage return right before a line feed is dropped.
inline std::string translate(std::string_view raw) {
    std::string text;
    for (std::size_t k = 0; k < raw.size() && raw[k] != '\x1a'; ++k) {
        if (raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n') {
            continue;
        }
        text += raw[k];
    }
    return text;
}

// The translated file's lines: each ends after a line feed, after
// k_line_limit bytes, or at the end of input.
inline std::vector<std::string> split_lines(std::string_view raw) {
    const std::string text = translate(raw);
    std::vector<std::string> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = begin;
        while (end < text.size() && end - begin < k_line_limit && text[end++] != '\n') {
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// The part of a line that is examined: everything before its first zero byte.
inline std::string_view line_content(std::string_view line) { return line.substr(0, line.find('\0')); }

inline bool is_header_line(std::string_view line) {
    return line_content(line).find_first_of("*#") != std::string_view::npos;
}

inline bool is_delimiter(char c) { return c == ' ' || c == ',' || c == ';' || c == ':'; }

// Fields are the maximal runs of non-delimiters in the line's content.
struct field_span {
    std::size_t start; // in the line
    std::size_t length;
};

inline std::vector<field_span> split_fields(std::string_view line) {
    const std::string_view content = line_content(line);
    std::vector<field_span> fields;
    for (std::size_t k = 0; k < content.size(); ++k) {
        if (is_delimiter(content[k])) {
            continue;
        }
        if (fields.empty() || fields.back().start + fields.back().length != k) {
            fields.push_back({k, 0});
        }
        ++fields.back().length;
    }
    return fields;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_space_in_field(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// White space, an optional sign, then a digit, or a point and a digit.
inline bool starts_with_number(std::string_view field) {
    std::size_t k = 0;
    while (k < field.size() && is_space_in_field(field[k])) {
        ++k;
    }
    if (k < field.size() && (field[k] == '+' || field[k] == '-')) {
        ++k;
    }
    if (k < field.size() && is_digit(field[k])) {
        return true;
    }
    return k + 1 < field.size() && field[k] == '.' && is_digit(field[k + 1]);
}

// A field whose number is a plain integer of at most 15 digits (no point,
// no exponent) has that exact value: every such integer is a double. Known
// values catch a number stored in the wrong slot of the right set.
inline bool plain_integer_value(std::string_view field, double *value) {
    std::size_t k = 0;
    while (k < field.size() && is_space_in_field(field[k])) {
        ++k;
    }
    const bool negative = k < field.size() && field[k] == '-';
    if (k < field.size() && (field[k] == '+' || field[k] == '-')) {
        ++k;
    }
    std::int64_t magnitude = 0;
    int digits = 0;
    for (; k < field.size() && is_digit(field[k]); ++k, ++digits) {
        if (digits == 15) {
            return false;
        }
        magnitude = magnitude * 10 + (field[k] - '0');
    }
    const bool more_number = k < field.size() && (field[k] == '.' || field[k] == 'e' || field[k] == 'E');
    if (digits == 0 || more_number) {
        return false;
    }
    *value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

// A field the call converts: field `field` of data line `line`, which is
// lines[line_index] of the result, from byte `start` on.
struct model_field {
    std::int64_t line;
    std::int64_t field;
    std::size_t line_index;
    std::size_t start;
    std::size_t length;
};

struct model_result {
    std::int32_t status;
    std::vector<std::string> lines;  // the translated file's lines
    std::vector<model_field> fields; // in the order the call converts them

    std::string_view text_of(const model_field &f) const {
        return std::string_view(lines[f.line_index]).substr(f.start, f.length);
    }
};

// The call with counts (fields_per_line, 0, 0) and extents (data_line_count,
// 1): its status and the fields it converts. A field that starts with no
// number leaves its slot untouched.
inline model_result model_read(std::string_view raw, std::int64_t fields_per_line, std::int64_t data_line_count) {
    model_result result{ASCII_IMAGE_OK, split_lines(raw), {}};
    const std::vector<std::string> &lines = result.lines;
    std::size_t first = 0;
    while (first < lines.size() && is_header_line(lines[first])) {
        ++first;
    }
    if (first == lines.size()) {
        result.status = ASCII_IMAGE_NO_DATA_LINE;
        return result;
    }
    for (std::int64_t i = 0; i < data_line_count; ++i) {
        const std::size_t line = first + static_cast<std::size_t>(i);
        if (line >= lines.size()) {
            result.status = ASCII_IMAGE_SHORT_FILE;
            return result;
        }
        const std::vector<field_span> fields = split_fields(lines[line]);
        for (std::int64_t j = 0; j < fields_per_line; ++j) {
            if (static_cast<std::size_t>(j) >= fields.size()) {
                if (j == fields_per_line - 1) {
                    break;
                }
                result.status = ASCII_IMAGE_MISSING_FIELD;
                return result;
            }
            const field_span &span = fields[static_cast<std::size_t>(j)];
            result.fields.push_back({i, j, line, span.start, span.length});
        }
    }
    return result;
}

} // namespace quor_model

#endif
