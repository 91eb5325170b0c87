// SPDX-License-Identifier: MIT
#include "read_failure.h"

#include "quor_ascii_image.h"
#include "quor_ascii_image_inspection.h"

namespace quor {
namespace {

// Adds an "s" for every count except 1: "0 fields", "1 field", "3 fields".
std::string counted(std::uint64_t count, const char *thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string line_of_the_file(std::uint64_t line) { return "line " + std::to_string(line) + " of the file"; }

} // namespace

// Locates the failure in the input a second time and words what is found, so the text rests on
// what the input holds now.
std::string read_failure_text(const image_input &input, const loaded_sources &sources, std::int64_t fields_per_line,
                              std::int64_t data_line_count, std::int32_t status) {
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    // The status found must equal the one the read returned; a file changed in between could
    // otherwise be described with another failure's numbers.
    if (locate_image_input_failure(input, sources, fields_per_line, data_line_count, &failure) !=
            ASCII_IMAGE_INSPECTION_OK ||
        failure.status != status) {
        return "";
    }
    if (status == ASCII_IMAGE_MISSING_FIELD) {
        return line_of_the_file(failure.line) + " has " + counted(failure.fields, "field") + ", and a read of " +
               counted(static_cast<std::uint64_t>(fields_per_line), "field") + " per line needs " +
               std::to_string(failure.fields_needed) + " on every data line (all but the last)";
    }
    if (status == ASCII_IMAGE_SHORT_FILE) {
        const std::uint64_t first = failure.line - failure.data_line;
        return "the file ends after " + counted(failure.data_line, "data line") + " (" +
               (failure.data_line == 1
                    ? line_of_the_file(first)
                    : "lines " + std::to_string(first) + " to " + std::to_string(failure.line - 1) + " of the file") +
               "), and " + std::to_string(data_line_count) + " were asked for";
    }
    return "";
}

} // namespace quor
