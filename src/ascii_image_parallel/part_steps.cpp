// SPDX-License-Identifier: MIT
// A read in parts. A line feed always ends the line it is in, so the byte
// after one starts a line for the sequential read as well: parts cut there
// hold whole lines, and each part reads its own by the reader's rules (the
// 4095-byte cut, CR LF, 0x1A, zero bytes) without knowing the parts before
// it. Only the header block and a line that lacks a field reach across
// parts, and the join decides them in file order before any part stores.
#include "part_steps.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "base/bit_scan.h"
#include "base/byte_class.h"
#include "base/inline_hints.h"
#include "kernel/batch_kernel_sets.h"
#include "lines/data_lines.h"
#include "number/nearest_rounding.h"
#include "read_image.h"
#include "text/field_index.h"
#include "text/field_splitter.h"
#include "text/header_line.h"
#include "text/line_reader.h"

namespace quor {
namespace {

// The start of the first line that begins at or after `from`: just after
// the first line feed at or after from - 1, or `size` where none is.
std::uint64_t line_start_from(const random_access_file &file, std::uint64_t from, std::uint64_t size) {
    if (from == 0) {
        return 0;
    }
    unsigned char chunk[4096];
    for (std::uint64_t at = from - 1; at < size;) {
        const std::ptrdiff_t count = file.read_at(file.context, at, chunk, sizeof chunk);
        if (count <= 0) {
            break;
        }
        const void *line_feed = std::memchr(chunk, '\n', static_cast<std::size_t>(count));
        if (line_feed != nullptr) {
            const auto offset = static_cast<std::uint64_t>(static_cast<const unsigned char *>(line_feed) - chunk);
            return at + offset + 1 < size ? at + offset + 1 : size;
        }
        at += static_cast<std::uint64_t>(count);
    }
    return size;
}

// Whether the data line at `begin` holds its fields before the last: the
// field splitter's walk of convert_data_line (lines/data_lines.cpp), which
// ends a read with ASCII_IMAGE_MISSING_FIELD where this is false.
bool holds_fields_before_last(const unsigned char *begin, std::int64_t fields_per_line) {
    const std::int64_t wanted = fields_per_line - 1;
    const unsigned char *p = skip_delimiters(begin);
    for (std::int64_t found = 0;;) {
        if (*p == 0) {
            return found >= wanted;
        }
        if (++found >= wanted) {
            return true;
        }
        p = skip_field_rest(p);
        if (*p == '\n' || *p == 0) {
            return false;
        }
        p = skip_delimiters(p + 1);
    }
}

// The line feeds in [begin, end), eight bytes at a time: a byte of the
// word is a line feed where it xors to zero, found exactly by the carry-free
// test (no borrow crosses bytes), each one's bit counted in its own byte.
std::int64_t count_line_feeds(const unsigned char *begin, const unsigned char *end) {
    constexpr std::uint64_t k_ones = 0x0101010101010101U;
    constexpr std::uint64_t k_low7 = 0x7F7F7F7F7F7F7F7FU;
    std::int64_t count = 0;
    const unsigned char *p = begin;
    while (static_cast<std::size_t>(end - p) >= 8) {
        // At most 255 words before the byte counts are summed.
        std::uint64_t counts = 0;
        for (int k = 0; k < 255 && static_cast<std::size_t>(end - p) >= 8; ++k, p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ (k_ones * '\n');
            const std::uint64_t non_zero = ((x & k_low7) + k_low7) | x;
            counts += (~non_zero >> 7) & k_ones;
        }
        const std::uint64_t pairs = (counts & 0x00FF00FF00FF00FFU) + ((counts >> 8) & 0x00FF00FF00FF00FFU);
        count += static_cast<std::int64_t>((pairs * 0x0001000100010001U) >> 48);
    }
    for (; p != end; ++p) {
        count += *p == '\n' ? 1 : 0;
    }
    return count;
}

// The lines of a run of whole lines, and the first of them (counted from
// the run's first) with fewer than `wanted` fields, or -1.
struct run_lines {
    std::int64_t lines;
    std::int64_t first_short;
};

// run_lines from the run's field index (text/field_index.h), as the batch
// kernels index a run for its conversion: a line's fields are the starts
// up to its line feed, a start at the line feed itself included. False,
// with nothing counted, for a run that holds a zero byte.
template <class kernels>
QUOR_ALWAYS_INLINE bool count_indexed_lines(const unsigned char *begin, const unsigned char *end, std::int64_t wanted,
                                            run_lines *counted) {
    field_index index; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by find_field_index
    if (!find_field_index(begin, end, &index, kernels::classify_stretch)) {
        return false;
    }
    *counted = run_lines{0, -1};
    std::int64_t line_starts = 0; // of the line not yet ended
    const std::size_t stretches = stretches_of(static_cast<std::size_t>(end - begin));
    for (std::size_t w = 0; w < stretches; ++w) {
        std::uint64_t starts = index.starts[w];
        for (std::uint64_t line_feeds = index.line_feeds[w]; line_feeds != 0; line_feeds &= line_feeds - 1) {
            const std::uint64_t up_to_line_feed = line_feeds ^ (line_feeds - 1);
            line_starts += std::popcount(starts & up_to_line_feed);
            starts &= ~up_to_line_feed;
            if (line_starts < wanted && counted->first_short < 0) {
                counted->first_short = counted->lines;
            }
            ++counted->lines;
            line_starts = 0;
        }
        line_starts += std::popcount(starts);
    }
    return true;
}

// count_indexed_lines as the task that batch_kernel_sets.h compiles per set.
struct indexed_line_count {
    template <class kernels, class... types> QUOR_ALWAYS_INLINE static bool with(types... arguments) {
        return count_indexed_lines<kernels>(arguments...);
    }
};

// What learn_part tallies while it reads a part's lines.
struct part_tally {
    std::int64_t fields_per_line;
    std::int64_t lines;
    std::int64_t first_short_line;
    std::int64_t first_short_line_after_header;
    batch_kernel_choice kernels; // none: every line checked by the field splitter
};

// Whether lines still need their fields checked: a part's first short
// line after its header lines is all the join can use.
bool checks_fields(const part_tally &tally) {
    return tally.fields_per_line >= 2 && tally.first_short_line_after_header < 0;
}

void note_short_line(part_tally *tally, bool after_header) {
    if (tally->first_short_line < 0) {
        tally->first_short_line = tally->lines;
    }
    if (after_header && tally->first_short_line_after_header < 0) {
        tally->first_short_line_after_header = tally->lines;
    }
}

void tally_line(part_tally *tally, const line_view &line, bool after_header) {
    if (tally->fields_per_line >= 2 && !holds_fields_before_last(line.begin, tally->fields_per_line)) {
        note_short_line(tally, after_header);
    }
    ++tally->lines;
}

// The whole lines [reader->next, whole), every one ending in a line feed:
// by the field index where the processor has the batch kernels and the run
// no zero byte, else line by line.
void tally_whole_lines(part_tally *tally, line_reader *reader, const unsigned char *whole) {
    const unsigned char *p = reader->next;
    run_lines counted{0, -1};
    if (checks_fields(*tally) && tally->kernels != batch_kernel_choice::none &&
        run_with_batch_kernels<indexed_line_count>(tally->kernels, p, whole, tally->fields_per_line - 1, &counted)) {
        if (counted.first_short >= 0) {
            tally->lines += counted.first_short;
            note_short_line(tally, true);
            tally->lines -= counted.first_short;
        }
        tally->lines += counted.lines;
        reader->next = whole;
        return;
    }
    while (p != whole && checks_fields(*tally)) {
        const auto *line_feed =
            static_cast<const unsigned char *>(std::memchr(p, '\n', static_cast<std::size_t>(whole - p)));
        tally_line(tally, line_view{p, line_feed + 1}, true);
        p = line_feed + 1;
    }
    tally->lines += count_line_feeds(p, whole);
    reader->next = whole;
}

// Passes `count` lines. Returns false when the input ends first.
bool pass_lines(line_reader *reader, std::int64_t count) {
    line_view line{};
    for (std::int64_t i = 0; i < count; ++i) {
        if (!read_line(reader, &line)) {
            return false;
        }
    }
    return true;
}

} // namespace

void find_parts(const random_access_file &file, std::uint64_t size, std::int32_t part_count, ascii_image_part *parts) {
    const auto count = static_cast<std::uint64_t>(part_count);
    std::uint64_t begin = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        // size / count * (k + 1) in parts, without overflow.
        const std::uint64_t nominal = size / count * (k + 1) + size % count * (k + 1) / count;
        std::uint64_t end = k + 1 == count ? size : line_start_from(file, nominal, size);
        end = end < begin ? begin : end;
        std::memset(&parts[k], 0, sizeof parts[k]);
        parts[k].begin = static_cast<std::int64_t>(begin);
        parts[k].end = static_cast<std::int64_t>(end);
        parts[k].first_short_line = -1;
        parts[k].first_short_line_after_header = -1;
        begin = end;
    }
}

void learn_part(const random_access_file &file, std::int64_t fields_per_line, ascii_image_part *part) {
    byte_range range{&file, static_cast<std::uint64_t>(part->begin), static_cast<std::uint64_t>(part->end), false};
    line_reader reader; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by start_line_reader
    start_line_reader(&reader, range_byte_source(&range));
    batch_kernel_choice kernel_set = batch_kernel_choice::none;
    if constexpr (k_run_time_batch_kernels_compiled) {
        kernel_set = choose_batch_kernels();
    }
    part_tally tally{fields_per_line, 0, -1, -1, kernel_set};
    std::int64_t header_lines = 0;
    line_view line{};
    // Its leading header lines: they are the file's header lines where the
    // header block reaches into the part.
    bool in_header = true;
    while (in_header && read_line(&reader, &line)) {
        in_header = is_header_line(line);
        header_lines += in_header ? 1 : 0;
        tally_line(&tally, line, !in_header);
    }
    if (!in_header) {
        for (;;) {
            const unsigned char *const whole = whole_lines_end(&reader);
            if (reader.next < whole) {
                tally_whole_lines(&tally, &reader, whole);
                continue;
            }
            if (!read_line(&reader, &line)) {
                break;
            }
            tally_line(&tally, line, true);
        }
    }
    part->fields_per_line = fields_per_line;
    part->lines = tally.lines;
    part->header_lines = header_lines;
    part->first_short_line = tally.first_short_line;
    part->first_short_line_after_header = tally.first_short_line_after_header;
    part->input_ends = reader.ended_by_end_of_file_byte ? 1 : 0;
    part->changed = range.cut_short && !reader.ended_by_end_of_file_byte ? 1 : 0;
    part->learnt = 1;
}

namespace {

// The parts' data lines in file order, as join_parts finds them before it
// knows the read's outcome.
struct data_line_walk {
    bool found_first;        // the header block ended in some part
    bool changed;            // a part saw the file end before its end
    std::int64_t lines;      // the data lines up to the end of input
    std::int64_t short_line; // the first that lacks a field, or -1
};

bool learnt_alike(const ascii_image_part *parts, std::int32_t part_count) {
    for (std::int32_t k = 0; k < part_count; ++k) {
        if (parts[k].learnt != 1 || parts[k].fields_per_line != parts[0].fields_per_line) {
            return false;
        }
    }
    return true;
}

// From the first line without a header marker to the end of input (the
// first 0x1A, in whichever part): each part's first data line, the lines
// before it and its data lines (before the share is known).
data_line_walk walk_data_lines(ascii_image_part *parts, std::int32_t part_count) {
    data_line_walk walk{false, false, 0, -1};
    bool input_ended = false;
    for (std::int32_t k = 0; k < part_count; ++k) {
        ascii_image_part &part = parts[k];
        part.first_data_line = walk.lines;
        part.lines_before_data = 0;
        part.data_lines = 0;
        part.conversion_status = ASCII_IMAGE_OK;
        if (input_ended) {
            continue;
        }
        walk.changed = walk.changed || part.changed != 0;
        input_ended = part.input_ends != 0;
        std::int64_t first_short = part.first_short_line;
        if (!walk.found_first) {
            walk.found_first = part.header_lines < part.lines;
            part.lines_before_data = walk.found_first ? part.header_lines : part.lines;
            first_short = part.first_short_line_after_header;
        }
        if (walk.short_line < 0 && first_short >= 0) {
            walk.short_line = walk.lines + first_short - part.lines_before_data;
        }
        part.data_lines = part.lines - part.lines_before_data;
        walk.lines += part.data_lines;
    }
    return walk;
}

// Where the sequential read stops.
ascii_image_outcome outcome_of(const data_line_walk &walk, std::int64_t data_line_count) {
    if (!walk.found_first) {
        return ascii_image_outcome{ASCII_IMAGE_NO_DATA_LINE, 0, 0};
    }
    if (data_line_count > 0 && walk.short_line >= 0 && walk.short_line < data_line_count) {
        return ascii_image_outcome{ASCII_IMAGE_MISSING_FIELD, 0, walk.short_line};
    }
    if (data_line_count > walk.lines) {
        return ascii_image_outcome{ASCII_IMAGE_SHORT_FILE, 0, walk.lines};
    }
    return ascii_image_outcome{ASCII_IMAGE_OK, 0, data_line_count > 0 ? data_line_count : 0};
}

// Each part's share of the lines the read stores, and the part whose last
// share line lacks a field.
void share_parts(ascii_image_part *parts, std::int32_t part_count, const ascii_image_outcome &result) {
    const bool stores = parts[0].fields_per_line > 0 && result.status != ASCII_IMAGE_NO_DATA_LINE;
    const bool missing = result.status == ASCII_IMAGE_MISSING_FIELD;
    const std::int64_t stored_lines = !stores ? 0 : missing ? result.stop_line + 1 : result.stop_line;
    for (std::int32_t k = 0; k < part_count; ++k) {
        ascii_image_part &part = parts[k];
        const std::int64_t wanted = stored_lines - part.first_data_line;
        part.data_lines = wanted <= 0 ? 0 : wanted < part.data_lines ? wanted : part.data_lines;
        if (missing && part.data_lines > 0 && part.first_data_line + part.data_lines == stored_lines) {
            part.conversion_status = ASCII_IMAGE_MISSING_FIELD;
        }
    }
}

} // namespace

std::int32_t join_parts(ascii_image_part *parts, std::int32_t part_count, std::int64_t data_line_count,
                        ascii_image_outcome *outcome) {
    *outcome = ascii_image_outcome{ASCII_IMAGE_NO_PARTS, 0, 0};
    if (parts == nullptr || part_count < 1 || !learnt_alike(parts, part_count)) {
        return ASCII_IMAGE_NO_PARTS;
    }
    const data_line_walk walk = walk_data_lines(parts, part_count);
    if (walk.changed) {
        *outcome = ascii_image_outcome{ASCII_IMAGE_FILE_CHANGED, 0, 0};
        return ASCII_IMAGE_FILE_CHANGED;
    }
    *outcome = outcome_of(walk, data_line_count);
    share_parts(parts, part_count, *outcome);
    return outcome->status;
}

std::int32_t convert_part(const random_access_file &file, const ascii_image_part &part, std::int64_t data_line_count,
                          double *values) {
    if (part.data_lines <= 0) {
        return ASCII_IMAGE_OK;
    }
    double scratch = 0;
    slot_layout slots = make_slot_layout(values, part.fields_per_line, data_line_count, &scratch);
    slots.first_slot += slots.line_stride * part.first_data_line;
    byte_range range{&file, static_cast<std::uint64_t>(part.begin), static_cast<std::uint64_t>(part.end), false};
    line_reader reader; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by start_line_reader
    start_line_reader(&reader, range_byte_source(&range));
    line_view first{};
    if (!pass_lines(&reader, part.lines_before_data) || !read_line(&reader, &first)) {
        return ASCII_IMAGE_FILE_CHANGED;
    }
    const float_environment caller_environment = enter_nearest_rounding();
    const std::int32_t status =
        read_data_lines(&reader, first, part.fields_per_line, part.data_lines, slots, k_runs_before_kernel_choice);
    leave_nearest_rounding(caller_environment);
    return status == part.conversion_status ? status : ASCII_IMAGE_FILE_CHANGED;
}

std::int32_t read_block(const random_access_file &file, const ascii_image_part *parts, std::int32_t part_count,
                        std::int64_t first_line, std::int32_t line_count, double *block) {
    if (parts == nullptr || part_count < 1 || first_line < 0) {
        return ASCII_IMAGE_NO_PARTS;
    }
    const std::int64_t fields_per_line = parts[0].fields_per_line;
    // The lines the whole read stores end where its last part with a share
    // ends; past them the block meets the whole read's failure.
    std::int64_t stored_end = 0;
    std::int32_t failure = ASCII_IMAGE_SHORT_FILE;
    for (std::int32_t k = 0; k < part_count; ++k) {
        if (parts[k].learnt != 1 || parts[k].fields_per_line != fields_per_line) {
            return ASCII_IMAGE_NO_PARTS;
        }
        if (parts[k].data_lines > 0) {
            stored_end = parts[k].first_data_line + parts[k].data_lines;
        }
        failure = parts[k].conversion_status == ASCII_IMAGE_MISSING_FIELD ? ASCII_IMAGE_MISSING_FIELD : failure;
    }
    if (line_count <= 0 || fields_per_line <= 0) {
        return ASCII_IMAGE_OK;
    }
    const std::int64_t end_line = first_line + line_count;
    double scratch = 0;
    const slot_layout block_slots = make_slot_layout(block, fields_per_line, line_count, &scratch);
    for (std::int32_t k = 0; k < part_count; ++k) {
        const ascii_image_part &part = parts[k];
        const std::int64_t part_end = part.first_data_line + part.data_lines;
        const std::int64_t from = first_line > part.first_data_line ? first_line : part.first_data_line;
        const std::int64_t to = end_line < part_end ? end_line : part_end;
        if (part.data_lines <= 0 || from >= to) {
            continue;
        }
        byte_range range{&file, static_cast<std::uint64_t>(part.begin), static_cast<std::uint64_t>(part.end), false};
        line_reader reader; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by start_line_reader
        start_line_reader(&reader, range_byte_source(&range));
        line_view first{};
        if (!pass_lines(&reader, part.lines_before_data + (from - part.first_data_line)) ||
            !read_line(&reader, &first)) {
            return ASCII_IMAGE_FILE_CHANGED;
        }
        slot_layout slots = block_slots;
        slots.first_slot += slots.line_stride * (from - first_line);
        const std::int32_t expected = to == part_end ? part.conversion_status : ASCII_IMAGE_OK;
        const float_environment caller_environment = enter_nearest_rounding();
        const std::int32_t status =
            read_data_lines(&reader, first, fields_per_line, to - from, slots, k_runs_before_kernel_choice);
        leave_nearest_rounding(caller_environment);
        if (status != expected) {
            return ASCII_IMAGE_FILE_CHANGED;
        }
        if (status != ASCII_IMAGE_OK) {
            return status;
        }
    }
    return end_line > stored_end ? failure : ASCII_IMAGE_OK;
}

} // namespace quor
