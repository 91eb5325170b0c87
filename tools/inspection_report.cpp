// SPDX-License-Identifier: MIT
#include "inspection_report.h"

#include <cstring>
#include <string>

namespace quor {
namespace {

// Turns the facts of one inspection into a report, as indented text or as one JSON object, and
// writes it to a stream. Small helpers format counts, line numbers, ranges and quoted strings; the
// two report builders join their results into one string, and a single write sends it out. Nothing
// here computes a fact: zero in a line number, a suggested count or a kind stands for "none" and
// selects the wording or a JSON null. No state is kept between calls.
std::string number(std::uint64_t value) { return std::to_string(value); }

std::string plural(std::uint64_t count, const char *one, const char *many) {
    return number(count) + " " + (count == 1 ? one : many);
}

// Written so that a shell takes it as one word, and the tool as a path: a
// name that starts with '-' is given as ./name, which no option is.
std::string shell_word(const char *text) {
    // The prefix comes before the quoting below, so "-a b" becomes './-a b'. An empty text has
    // '\0' as its first character and passes through unchanged.
    const std::string path = text[0] == '-' ? std::string("./") + text : std::string(text);
    const char *const plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+,:@%=";
    // strspn gives the length of the leading run of plain characters, so equality means that the
    // whole path is plain. An empty path would pass that test too (0 == 0) and vanish from the
    // command, so it is excluded and comes out as ''.
    if (!path.empty() && std::strspn(path.c_str(), plain) == path.size()) {
        return path;
    }
    std::string word = "'";
    for (const char *c = path.c_str(); *c != '\0'; ++c) {
        // Nothing can be escaped inside single quotes, so a quote closes the word, adds \' and
        // opens it again: it's becomes 'it'\''s'.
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
            // An escape takes six characters and the terminating zero, so eight bytes are enough
            // for a byte value.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(byte));
            out += escape;
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

// For fields where 0 means that there is no such line; real line numbers start at 1.
std::string line_or_null(std::uint64_t line) { return line == 0 ? "null" : number(line); }

using inspection = ascii_image_inspection;

std::string mistake_line(const ascii_image_mistake &where) {
    const std::string on = where.lines == 1 ? "" : " (" + plural(where.lines, "line", "lines") + ")";
    std::string out =
        "  line " + number(where.first_line) + ": " + ascii_image_mistake_explanation(where.kind) + on + "\n";
    if (where.kind != ASCII_IMAGE_MISTAKE_TRAILING_LINES) {
        out += "    fix: " + std::string(ascii_image_mistake_fix(where.kind)) + "\n";
    }
    return out;
}

std::string line_range(std::uint64_t first, std::uint64_t count) {
    if (count == 1) {
        return " (line " + number(first) + ")";
    }
    return count == 0 ? "" : " (lines " + number(first) + " to " + number(first + count - 1) + ")";
}

constexpr const char *k_tool = "ascii_image_dump";

// With 5 fields and 100 lines the arguments after the path are "5 0 0 100 1", the same values the
// JSON report gives as field_counts and extents. There is no newline at the end, because one
// caller appends a shell comment.
std::string command(const char *path, const inspection &facts) {
    return std::string("  ") + k_tool + " " + shell_word(path) + " " + number(facts.suggested_fields_per_line) +
           " 0 0 " + number(facts.suggested_data_line_count) + " 1";
}

// What the suggested counts do, and why no counts do better.
std::string advice_text(const char *path, const inspection &facts) {
    // Built before the switch, so the name is looked up for every advice, even when blocking_kind
    // is 0. The lookup has to return a non-null string then too.
    const std::string blocking =
        "line " + number(facts.blocking_line) + " (" + ascii_image_mistake_name(facts.blocking_kind) + ")";
    switch (facts.advice) {
    case ASCII_IMAGE_ADVICE_READS_ALL:
        return "read it with\n" + command(path, facts) + "\n";
    case ASCII_IMAGE_ADVICE_READS_PART: {
        // The mark is a shell comment: the command can be copied as it stands.
        const std::string mark = facts.numbers_left_out == 0
                                     ? "stores all " + number(facts.numbers) + " numbers, with line " +
                                           number(facts.blocking_line) + " as it stands"
                                     : "leaves out " + number(facts.numbers_left_out) + " of " + number(facts.numbers) +
                                           " numbers, from line " + number(facts.left_out_from_line) + " on";
        std::string out = "no counts read the file as it is meant: " + blocking + ", see its fix above\n" +
                          "what can be read, with\n" + command(path, facts) + "   # " + mark + "\n";
        // Zero means that there are no counts to offer for a fixed file, so the second command is
        // left out.
        if (facts.fixed_fields_per_line != 0) {
            // The fix removes or marks the lines in the way: then every
            // number reads.
            out += "once fixed (" + std::string(k_tool) + " --fix -o FIXED " + shell_word(path) +
                   "), every number reads with\n  " + k_tool + " FIXED " + number(facts.fixed_fields_per_line) +
                   " 0 0 " + number(facts.fixed_data_line_count) + " 1\n";
        }
        return out;
    }
    case ASCII_IMAGE_ADVICE_NO_COUNTS:
        // Without a blocking mistake the obstacle is the number of data lines, so there is no line
        // or fix to point to.
        if (facts.blocking_kind == 0) {
            return "no counts: more data lines than one call can read\n";
        }
        return "no counts read this file right: " + blocking + ", see its fix above\n";
    default:
        // Without a data line the text is empty, since the "data lines none" row of the report has
        // already said so.
        return facts.first_data_line != 0 ? "no field holds a number: nothing to read\n" : "";
    }
}

std::string mistake_list(const inspection &facts) {
    std::string out;
    for (std::uint32_t k = 0; k < facts.mistake_count; ++k) {
        // The heading goes in with the first entry, so an empty list adds nothing to the report.
        out += k == 0 ? "likely mistakes\n" : "";
        out += mistake_line(facts.mistakes[k]);
    }
    return out;
}

std::string text_report(const char *path, const inspection &facts) {
    std::string out = std::string(path) + "\n";
    // Returns before the counts, which would describe lines that this content doesn't have.
    if (facts.blocking_kind == ASCII_IMAGE_MISTAKE_NOT_TEXT) {
        // No line of it is a line of text: nothing but what it is.
        return out + mistake_list(facts) + advice_text(path, facts);
    }
    out += "  lines            " + number(facts.lines) + "\n";
    out += "  header lines     " + number(facts.header_lines) + line_range(1, facts.header_lines) + "\n";
    if (facts.first_data_line == 0) {
        out += "  data lines       none: every line holds '#' or '*', or the file is empty\n";
    } else {
        out += "  data lines       " + number(facts.data_lines) + line_range(facts.first_data_line, facts.data_lines) +
               "\n";
    }
    // Field statistics mean something only when there are data lines; without them these rows are
    // left out.
    if (facts.data_lines != 0) {
        out += "  fields per line  " + number(facts.fields_most_common) + " most common";
        if (facts.fields_min != facts.fields_max) {
            out += ", " + number(facts.fields_min) + " to " + number(facts.fields_max) + ", first change at line " +
                   number(facts.fields_first_change_line);
        }
        out += "\n";
        out += "  fields           " + number(facts.fields) + ", " + number(facts.fields_without_number) +
               " without a number\n";
        out += "  numbers          " + number(facts.numbers) + "\n";
    }
    // The list has to come before the advice, whose wording refers to a fix "above".
    return out + mistake_list(facts) + advice_text(path, facts);
}

const char *advice_key(std::int32_t advice) {
    switch (advice) {
    case ASCII_IMAGE_ADVICE_READS_ALL:
        return "reads_all";
    case ASCII_IMAGE_ADVICE_READS_PART:
        return "reads_part";
    case ASCII_IMAGE_ADVICE_NO_COUNTS:
        return "no_counts";
    default:
        return "nothing_to_read";
    }
}

// Every top-level key is written whatever the facts are, with null where a value doesn't exist, so
// a reader can rely on the keys. "fixed" comes last and is the one entry without a trailing comma;
// a key added after it must move that comma.
std::string json_report(const char *path, const inspection &facts) {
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
        out += "  \"fields_per_line\": {\"first\": " + number(facts.fields_first) +
               ", \"most_common\": " + number(facts.fields_most_common) + ", \"min\": " + number(facts.fields_min) +
               ", \"max\": " + number(facts.fields_max) +
               ", \"first_change_line\": " + line_or_null(facts.fields_first_change_line) + "},\n";
    }
    out += "  \"fields\": " + number(facts.fields) + ",\n";
    out += "  \"fields_without_number\": " + number(facts.fields_without_number) + ",\n";
    out += "  \"mistakes\": {";
    for (std::uint32_t k = 0; k < facts.mistake_count; ++k) {
        const ascii_image_mistake &where = facts.mistakes[k];
        // The mistake's name is the key, so a kind listed twice would repeat a key. Names go in
        // without json_string and must need no escaping.
        out += std::string(k == 0 ? "" : ", ") + "\"" + ascii_image_mistake_name(where.kind) +
               "\": {\"first_line\": " + number(where.first_line) + ", \"lines\": " + number(where.lines) + "}";
    }
    out += "},\n";
    out += "  \"numbers\": " + number(facts.numbers) + ",\n";
    out += "  \"advice\": {\"verdict\": \"" + std::string(advice_key(facts.advice)) + "\", \"blocking\": ";
    out += facts.blocking_kind == 0 ? std::string("null")
                                    : "{\"kind\": \"" + std::string(ascii_image_mistake_name(facts.blocking_kind)) +
                                          "\", \"line\": " + number(facts.blocking_line) + "}";
    out += ", \"numbers_read\": " + number(facts.numbers_read) +
           ", \"numbers_left_out\": " + number(facts.numbers_left_out) +
           ", \"left_out_from_line\": " + line_or_null(facts.left_out_from_line) + "},\n";
    if (facts.suggested_fields_per_line == 0) {
        out += "  \"suggested\": null,\n";
    } else {
        const std::string fields = number(facts.suggested_fields_per_line);
        const std::string lines = number(facts.suggested_data_line_count);
        out += "  \"suggested\": {\"fields_per_line\": " + fields + ", \"data_line_count\": " + lines +
               ", \"field_counts\": [" + fields + ", 0, 0], \"extents\": [" + lines + ", 1]},\n";
    }
    if (facts.fixed_fields_per_line == 0) {
        out += "  \"fixed\": null\n";
    } else {
        out += "  \"fixed\": {\"fields_per_line\": " + number(facts.fixed_fields_per_line) +
               ", \"data_line_count\": " + number(facts.fixed_data_line_count) + "}\n";
    }
    return out + "}\n";
}

// A short write skips the flush, leaving errno as the write set it. The flush is part of the test
// because buffered output may fail only when it reaches the file.
bool write_all(std::FILE *stream, const std::string &text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

} // namespace

// The report is complete in memory before the first byte is written. The stream stays open for the
// caller to close.
bool write_inspection_text(std::FILE *stream, const char *path, const ascii_image_inspection &inspection) {
    return write_all(stream, text_report(path, inspection));
}

bool write_inspection_json(std::FILE *stream, const char *path, const ascii_image_inspection &inspection) {
    return write_all(stream, json_report(path, inspection));
}

} // namespace quor
