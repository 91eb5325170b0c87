// SPDX-License-Identifier: MIT
// The exported calls of the inspection library.
#include <cstring>

#include "image_inspection.h"
#include "quor_ascii_image_inspection.h"

extern "C" {

int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image(const char *path, struct ascii_image_inspection *result) {
    if (result == nullptr || result->struct_size < ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    const uint32_t size = result->struct_size;
    std::memset(result, 0, size);
    result->struct_size = ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1;
    quor::image_inspection facts{};
    if (!quor::inspect_image(path, &facts)) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    result->lines = facts.lines;
    result->header_lines = facts.header_lines;
    result->first_data_line = facts.first_data_line;
    result->data_lines = facts.data_lines;
    result->trailing_lines = facts.trailing_lines;
    result->fields = facts.fields;
    result->fields_without_number = facts.fields_without_number;
    result->suggested_fields_per_line = facts.has_suggestion ? facts.suggested_fields_per_line : 0;
    result->suggested_data_line_count = facts.has_suggestion ? facts.suggested_data_line_count : 0;
    return ASCII_IMAGE_INSPECTION_OK;
}

int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure(const char *path, int64_t fields_per_line,
                                                         int64_t data_line_count, struct ascii_image_failure *failure) {
    (void)path;
    (void)fields_per_line;
    (void)data_line_count;
    if (failure == nullptr || failure->struct_size < sizeof(struct ascii_image_failure)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    std::memset(failure, 0, sizeof *failure);
    failure->struct_size = sizeof *failure;
    return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
}

} // extern "C"
