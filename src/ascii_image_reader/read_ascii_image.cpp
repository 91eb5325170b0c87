// SPDX-License-Identifier: MIT
// The exported call: open, skip the header block, read the data lines into
// the caller's planes, close.
#include "quor_ascii_image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/inline_hints.h"
#include "number/convert_field.h"
#include "platform/address_space.h"
#include "platform/file_source.h"
#include "text/field_splitter.h"
#include "text/header_line.h"
#include "text/line_reader.h"

namespace quor {
namespace {

// The zero bytes after the block and after a copied line leave every field
// room for the sign and the whole window the conversion may read.
static_assert(k_padding >= k_field_reach);

// Where the values of a call go: field j of data line i is stored at
// first_slot + i * line_stride + j * field_stride. A call that must store
// nothing gets strides of zero and a slot of its own to convert into, so the
// per-field loop has no branch for it.
struct slot_layout {
    double *first_slot;
    std::ptrdiff_t line_stride;
    std::ptrdiff_t field_stride;
};

slot_layout make_slot_layout(double *values, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *scratch) {
    // The caller's array holds fields_per_line * data_line_count doubles, both
    // within 32 bits. Beyond them the caller has miscounted (in 32 bits it
    // would have a wrapped, smaller count), and counts that would carry the
    // array past the end of the address space it starts in cannot describe a
    // real array: then nothing is stored.
    const bool in_range = fields_per_line <= INT32_MAX && data_line_count <= INT32_MAX;
    const bool addressable = in_range && values != nullptr &&
                             could_be_array(values, static_cast<std::uint64_t>(fields_per_line) *
                                                        static_cast<std::uint64_t>(data_line_count));
    if (!addressable) {
        return slot_layout{scratch, 0, 0};
    }
    return slot_layout{values, 1, static_cast<std::ptrdiff_t>(data_line_count)};
}

// Converts fields 0 .. fields_per_line - 1 of the line at `line_begin`.
// Returns where the scan stopped (at the line's end byte, or at the end of
// the last field taken), or nullptr when a field before the last is missing.
// The conversion may read ahead up to `padded_end`, beyond the fields' ends.
//
// A zero byte where a field would start leaves no field. A line feed there
// is a field without a number (the line ended with a delimiter); right after
// a field it ends the line.
QUOR_ALWAYS_INLINE const unsigned char *convert_data_line(const unsigned char *line_begin,
                                                          const unsigned char *padded_end, std::int64_t fields_per_line,
                                                          double *line_slot, std::ptrdiff_t field_stride) {
    const unsigned char *p = skip_delimiters(line_begin);
    for (std::int64_t j = 0;;) {
        if (*p == 0) {
            return j == fields_per_line - 1 ? p : nullptr;
        }
        // Indexed rather than stepped: a pointer stepped past the last field
        // of a line other than the first would point beyond the array.
        p = convert_padded_field<true>(p, padded_end, line_slot + j * field_stride).number_end;
        if (++j == fields_per_line) {
            return skip_field_rest(p);
        }
        // Mostly the number ends at the field's end, its delimiter.
        if (has_class(*p, k_delimiter)) {
            p = skip_delimiters(p + 1);
            continue;
        }
        p = skip_field_rest(p);
        if (*p == '\n') {
            return j == fields_per_line - 1 ? p : nullptr;
        }
        p = *p == 0 ? p : skip_delimiters(p + 1);
    }
}

// Just past the line feed of a line in the block whose fields were taken,
// the scan of which stopped at `stop`: usually at the line feed itself; short
// of it when the line holds more fields than were taken, or a zero byte.
const unsigned char *end_of_taken_line(const unsigned char *stop, const unsigned char *whole_lines) {
    if (*stop == '\n') {
        return stop + 1;
    }
    const void *line_feed = std::memchr(stop, '\n', static_cast<std::size_t>(whole_lines - stop));
    return static_cast<const unsigned char *>(line_feed) + 1;
}

// The same, for a line read alone (the first, and those that come through
// read_line): out of line, so that the loop over whole lines alone holds the
// conversion's code.
QUOR_NEVER_INLINE bool convert_line_alone(const line_reader *reader, const line_view &line,
                                          std::int64_t fields_per_line, double *line_slot,
                                          std::ptrdiff_t field_stride) {
    return convert_data_line(line.begin, padded_end(reader, line), fields_per_line, line_slot, field_stride) != nullptr;
}

// Converts the fields of the lines of a run of whole lines in the block,
// from reader->next up to `whole`, or until `*taken` reaches
// `data_line_count`; each line's slots start `line_stride` after the last
// line's, the first at `*line_slot`. The loop keeps its state in locals and
// leaves the reader past the lines taken. Returns false when a line misses a
// field.
bool convert_whole_lines(line_reader *reader, const unsigned char *whole, std::int64_t fields_per_line,
                         std::int64_t data_line_count, const slot_layout &slots, double **line_slot,
                         std::int64_t *taken) {
    const unsigned char *next = reader->next;
    const unsigned char *const padded_end = reader->limit + k_padding;
    double *slot = *line_slot;
    std::int64_t i = *taken;
    for (;;) {
        const unsigned char *const stop =
            convert_data_line(next, padded_end, fields_per_line, slot, slots.field_stride);
        if (stop == nullptr) {
            return false;
        }
        next = end_of_taken_line(stop, whole);
        if (++i == data_line_count || next == whole) {
            break;
        }
        slot += slots.line_stride;
    }
    reader->next = next;
    *line_slot = slot;
    *taken = i;
    return true;
}

// Reads the data lines and converts their fields; line 0 is `first_line`,
// already read. A line wholly inside the block is split in place without a
// search for its line feed first: the split finds it. The others come through
// read_line.
std::int32_t read_data_lines(line_reader *reader, const line_view &first_line, std::int64_t fields_per_line,
                             std::int64_t data_line_count, const slot_layout &slots) {
    double *line_slot = slots.first_slot;
    if (!convert_line_alone(reader, first_line, fields_per_line, line_slot, slots.field_stride)) {
        return ASCII_IMAGE_MISSING_FIELD;
    }
    for (std::int64_t i = 1; i < data_line_count;) {
        line_slot += slots.line_stride;
        const unsigned char *const whole = whole_lines_end(reader);
        if (reader->next < whole) {
            if (!convert_whole_lines(reader, whole, fields_per_line, data_line_count, slots, &line_slot, &i)) {
                return ASCII_IMAGE_MISSING_FIELD;
            }
            continue;
        }
        line_view line{};
        if (!read_line(reader, &line)) {
            return ASCII_IMAGE_SHORT_FILE;
        }
        if (!convert_line_alone(reader, line, fields_per_line, line_slot, slots.field_stride)) {
            return ASCII_IMAGE_MISSING_FIELD;
        }
        ++i;
    }
    return ASCII_IMAGE_OK;
}

std::int32_t read_open_image(line_reader *reader, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *values) {
    line_view line{};
    do {
        if (!read_line(reader, &line)) {
            return ASCII_IMAGE_NO_DATA_LINE;
        }
    } while (is_header_line(line));
    if (data_line_count <= 0) {
        return ASCII_IMAGE_OK;
    }
    if (fields_per_line <= 0) {
        for (std::int64_t i = 1; i < data_line_count; ++i) {
            if (!read_line(reader, &line)) {
                return ASCII_IMAGE_SHORT_FILE;
            }
        }
        return ASCII_IMAGE_OK;
    }
    double scratch = 0;
    const slot_layout slots = make_slot_layout(values, fields_per_line, data_line_count, &scratch);
    return read_data_lines(reader, line, fields_per_line, data_line_count, slots);
}

} // namespace
} // namespace quor

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL
read_ascii_image(const char *path, std::int32_t field_count_1, std::int32_t field_count_2, std::int32_t field_count_3,
                 std::int32_t extent_1, std::int32_t extent_2, double *values) {
    if (path == nullptr || path[0] == '\0') {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    quor::file_source source{};
    if (!quor::open_file_source(path, &source)) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    // Exact, so that no sum or product can overflow or wrap.
    const std::int64_t fields_per_line =
        static_cast<std::int64_t>(field_count_1) + static_cast<std::int64_t>(field_count_2) + field_count_3;
    const std::int64_t data_line_count = static_cast<std::int64_t>(extent_1) * extent_2;

    quor::line_reader reader; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by read()
    quor::start_line_reader(&reader, &source);
    // The conversion's divisions run in an environment of the reader's own;
    // the caller's comes back as it was, its flags too.
    const quor::float_environment caller_environment = quor::enter_nearest_rounding();
    const std::int32_t status = quor::read_open_image(&reader, fields_per_line, data_line_count, values);
    quor::leave_nearest_rounding(caller_environment);
    quor::close_file_source(&source);
    return status;
}
