// SPDX-License-Identifier: MIT
// A reference model of one read_ascii_image call on a disk file, written for
// plainness rather than speed: the whole file is translated first, then cut
// into lines, then each line into fields, one byte at a time. It knows no
// numbers, only whether a field starts with one, so it predicts the status
// and which slots receive a value, not the values themselves.
#ifndef QUOR_FUZZ_READ_MODEL_H
#define QUOR_FUZZ_READ_MODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quor_fuzz {

using bytes = std::vector<unsigned char>;

struct written_slot {
    std::int64_t line;
    std::int64_t field;
    bool value_known; // the field is a plain integer, so its value is known
    double value;
};

struct model_result {
    std::int32_t status;
    std::vector<written_slot> written; // in the order the call writes them
};

// A run of bytes [begin, end) of the translated text.
struct span {
    std::size_t begin;
    std::size_t end;
};

// Text-mode translation of a disk file: the first 0x1A ends the input, and a
// carriage return right before a line feed is dropped.
inline bytes translate(const unsigned char *data, std::size_t size) {
    bytes out(size);
    std::size_t length = 0;
    for (std::size_t k = 0; k < size && data[k] != 0x1A; ++k) {
        const bool before_line_feed = k + 1 < size && data[k + 1] == '\n';
        if (data[k] == '\r' && before_line_feed) {
            continue;
        }
        out[length++] = data[k];
    }
    out.resize(length);
    return out;
}

// Lines end after a line feed, after 4095 bytes, or at the end of input.
inline std::vector<span> split_lines(const bytes &text) {
    std::vector<span> lines;
    std::size_t begin = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n' || k + 1 - begin == 4095) {
            lines.push_back({begin, k + 1});
            begin = k + 1;
        }
    }
    if (begin < text.size()) {
        lines.push_back({begin, text.size()});
    }
    return lines;
}

// The part of a line that is examined: everything before its first zero byte.
inline span line_content(const bytes &text, span line) {
    std::size_t end = line.begin;
    while (end < line.end && text[end] != 0) {
        ++end;
    }
    return {line.begin, end};
}

inline bool is_header(const bytes &text, span line) {
    const span content = line_content(text, line);
    for (std::size_t k = content.begin; k < content.end; ++k) {
        if (text[k] == '*' || text[k] == '#') {
            return true;
        }
    }
    return false;
}

inline bool is_delimiter(unsigned char byte) { return byte == ' ' || byte == ',' || byte == ';' || byte == ':'; }

// Fields are the maximal runs of non-delimiters in the line's content.
inline std::vector<bytes> split_fields(const bytes &text, span line) {
    const span content = line_content(text, line);
    std::vector<bytes> fields;
    bytes field;
    for (std::size_t k = content.begin; k < content.end; ++k) {
        if (is_delimiter(text[k])) {
            if (!field.empty()) {
                fields.push_back(field);
            }
            field.clear();
        } else {
            field.push_back(text[k]);
        }
    }
    if (!field.empty()) {
        fields.push_back(field);
    }
    return fields;
}

inline bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// White space, an optional sign, then a digit, or a point and a digit.
inline bool starts_with_number(const bytes &field) {
    std::size_t k = 0;
    while (k < field.size() && (field[k] == ' ' || (field[k] >= 0x09 && field[k] <= 0x0D))) {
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
inline bool plain_integer_value(const bytes &field, double *value) {
    std::size_t k = 0;
    while (k < field.size() && (field[k] == ' ' || (field[k] >= 0x09 && field[k] <= 0x0D))) {
        ++k;
    }
    const bool negative = k < field.size() && field[k] == '-';
    if (k < field.size() && (field[k] == '+' || field[k] == '-')) {
        ++k;
    }
    std::int64_t magnitude = 0;
    int digits = 0;
    for (; k < field.size() && is_digit(field[k]); ++k, ++digits) {
        magnitude = magnitude * 10 + (field[k] - '0');
        if (digits == 15) {
            return false;
        }
    }
    const bool more_number = k < field.size() && (field[k] == '.' || field[k] == 'e' || field[k] == 'E');
    if (digits == 0 || more_number) {
        return false;
    }
    *value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return true;
}

inline model_result model_read(const unsigned char *data, std::size_t size, std::int64_t fields_per_line,
                               std::int64_t data_line_count) {
    const bytes text = translate(data, size);
    const std::vector<span> lines = split_lines(text);
    std::size_t first = 0;
    while (first < lines.size() && is_header(text, lines[first])) {
        ++first;
    }
    if (first == lines.size()) {
        return {-2, {}};
    }
    model_result result{0, {}};
    for (std::int64_t i = 0; i < data_line_count; ++i) {
        if (first + static_cast<std::uint64_t>(i) >= lines.size()) {
            result.status = -3;
            return result;
        }
        const std::vector<bytes> fields = split_fields(text, lines[first + static_cast<std::size_t>(i)]);
        for (std::int64_t j = 0; j < fields_per_line; ++j) {
            if (static_cast<std::uint64_t>(j) >= fields.size()) {
                if (j != fields_per_line - 1) {
                    result.status = -4;
                    return result;
                }
                break;
            }
            const bytes &field = fields[static_cast<std::size_t>(j)];
            if (starts_with_number(field)) {
                written_slot slot{i, j, false, 0};
                slot.value_known = plain_integer_value(field, &slot.value);
                result.written.push_back(slot);
            }
        }
    }
    return result;
}

} // namespace quor_fuzz

#endif
