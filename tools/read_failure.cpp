// SPDX-License-Identifier: MIT
#include "read_failure.h"

#include "quor_ascii_image.h"
#include "quor_ascii_image_inspection.h"

namespace quor {
namespace {

std::string counted(std::uint64_t count, const char *thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string line_of_the_file(const ascii_image_failure &failure) {
    return "data line " + std::to_string(failure.data_line) + " (line " + std::to_string(failure.line) +
           " of the file)";
}

} // namespace

std::string read_failure_text(const image_input &input, const loaded_sources &sources, std::int64_t fields_per_line,
                              std::int64_t data_line_count, std::int32_t status) {
    ascii_image_failure failure{};
    failure.struct_size = sizeof failure;
    if (locate_image_input_failure(input, sources, fields_per_line, data_line_count, &failure) !=
            ASCII_IMAGE_INSPECTION_OK ||
        failure.status != status) {
        return "";
    }
    if (status == ASCII_IMAGE_MISSING_FIELD) {
        return line_of_the_file(failure) + " has " + counted(failure.fields, "field") + "; " +
               std::to_string(failure.fields_needed) + (failure.fields_needed == 1 ? " is" : " are") + " needed";
    }
    if (status == ASCII_IMAGE_SHORT_FILE) {
        const std::uint64_t header_lines = failure.line - 1 - failure.data_line;
        return line_of_the_file(failure) + " is missing: the file has " + counted(failure.data_line, "data line") +
               " after " + counted(header_lines, "header line") + ", " + std::to_string(data_line_count) +
               " were asked for";
    }
    return "";
}

} // namespace quor
