// SPDX-License-Identifier: MIT
// The exported calls of the inspection library: the internal facts handed
// out in the caller's versioned struct.
#include <cstring>

#include "image_inspection.h"
#include "inspection_hand_out.h"
#include "quor_ascii_image_inspection.h"

namespace {

// Fills the caller's struct, of `size` bytes as it says, from `full`: the
// bytes both know, and zeros in any the library does not know.
template <typename result_struct> void hand_out(const result_struct &full, result_struct *out, uint32_t size) {
    // The smaller of the two sizes bounds the copy, so neither struct is overrun: with 200 bytes
    // in the caller's and 240 in `full`, 200 are copied and nothing is zeroed; with 300, 240 are
    // copied and the last 60 zeroed.
    const uint32_t known = size < sizeof full ? size : static_cast<uint32_t>(sizeof full);
    std::memcpy(out, &full, known);
    if (size > known) {
        std::memset(reinterpret_cast<unsigned char *>(out) + known, 0, size - known);
    }
    // Has to follow the copy, which overwrites the caller's size with the one in `full`, left at
    // 0. For the same reason `size` is taken by value beforehand.
    out->struct_size = known;
}

// The listed mistakes in line order; of two on one line, by kind.
uint32_t list_mistakes(const quor::image_inspection &facts, ascii_image_mistake *list) {
    uint32_t count = 0;
    // Starts at 1 because entry 0 stands for no mistake. `list` needs room for k_mistake_kinds - 1
    // entries, as no bound is checked here.
    for (int32_t kind = 1; kind < static_cast<int32_t>(quor::k_mistake_kinds); ++kind) {
        const quor::mistake_lines &where = quor::mistake(facts, kind);
        if (where.lines == 0) {
            continue;
        }
        uint32_t at = count++;
        for (; at > 0 && list[at - 1].first_line > where.first_line; --at) {
            list[at] = list[at - 1];
        }
        list[at] = ascii_image_mistake{kind, 0, where.first_line, where.lines};
    }
    return count;
}

void fill(const quor::image_inspection &facts, ascii_image_inspection *result) {
    result->lines = facts.lines;
    result->header_lines = facts.header_lines;
    result->first_data_line = facts.first_data_line;
    result->data_lines = facts.data_lines;
    result->trailing_lines = facts.trailing_lines;
    result->fields_first = facts.fields_per_line.first;
    result->fields_most_common = facts.fields_per_line.most_common;
    result->fields_min = facts.fields_per_line.min;
    result->fields_max = facts.fields_per_line.max;
    result->fields_first_change_line = facts.fields_per_line.first_change_line;
    result->fields = facts.fields;
    result->fields_without_number = facts.fields_without_number;
    result->mistake_count = list_mistakes(facts, result->mistakes);
    const quor::advice_facts &advice = facts.advice;
    result->advice = advice.advice;
    result->blocking_kind = advice.blocking_kind;
    result->blocking_line = advice.blocking_line;
    // Under any other advice the suggested counts are handed out as 0, and all numbers count as
    // left out.
    const bool suggested =
        advice.advice == ASCII_IMAGE_ADVICE_READS_ALL || advice.advice == ASCII_IMAGE_ADVICE_READS_PART;
    result->suggested_fields_per_line = suggested ? advice.fields_per_line : 0;
    result->suggested_data_line_count = suggested ? advice.data_line_count : 0;
    result->numbers = advice.numbers;
    result->numbers_read = suggested ? advice.numbers_read : 0;
    // Uses the numbers_read just set, not the advice's own: of 120 numbers with 100 read, 20 are
    // left out, but all 120 where no counts are suggested.
    result->numbers_left_out = advice.numbers - result->numbers_read;
    result->left_out_from_line = suggested ? advice.left_out_from_line : 0;
    result->fixed_fields_per_line = advice.fixed_fields_per_line;
    result->fixed_data_line_count = advice.fixed_data_line_count;
}

} // namespace

bool quor::takes_inspection(const ascii_image_inspection *result) {
    return result != nullptr && result->struct_size >= ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1;
}

// Asks for the whole current struct, where takes_inspection accepts one as small as the first
// version.
bool quor::takes_failure(const ascii_image_failure *failure) {
    return failure != nullptr && failure->struct_size >= sizeof(struct ascii_image_failure);
}

// Expects a struct that takes_inspection accepted, since its size is read without a null check.
// Filling a full-sized local first lets fill() set every member, however small the caller's struct
// is.
void quor::hand_out_inspection(const image_inspection &facts, ascii_image_inspection *result) {
    ascii_image_inspection full{};
    fill(facts, &full);
    hand_out(full, result, result->struct_size);
}

void quor::hand_out_failure(const read_failure &found, ascii_image_failure *failure) {
    // Values go by position, so they must keep the public struct's member order; the leading 0 is
    // struct_size, which hand_out sets.
    const ascii_image_failure full{0, found.status, found.data_line, found.line, found.fields, found.fields_needed};
    hand_out(full, failure, failure->struct_size);
}

extern "C" {

int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image(const char *path, struct ascii_image_inspection *result) {
    if (!quor::takes_inspection(result)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    quor::image_inspection facts{};
    // Running out of memory for the tallies also ends here, under the same status. The caller's
    // struct is then left untouched.
    if (!quor::inspect_image(path, &facts)) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    quor::hand_out_inspection(facts, result);
    return ASCII_IMAGE_INSPECTION_OK;
}

int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure(const char *path, int64_t fields_per_line,
                                                         int64_t data_line_count, struct ascii_image_failure *failure) {
    if (!quor::takes_failure(failure)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    const quor::read_failure found = quor::locate_failure(path, fields_per_line, data_line_count);
    // Only a failed open becomes this call's own status. Any other outcome of the read is a
    // successful answer, handed out in the struct's status member.
    if (found.status == ASCII_IMAGE_OPEN_FAILED) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    quor::hand_out_failure(found, failure);
    return ASCII_IMAGE_INSPECTION_OK;
}

} // extern "C"
