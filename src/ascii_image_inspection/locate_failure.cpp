// SPDX-License-Identifier: MIT
// Where a read with given counts fails: the reader's own line reader and
// header test, each data line split as the line road splits it, and no
// number converted.
#include <cstdlib>

#include "image_inspection.h"
#include "line_facts.h"
#include "platform/file_source.h"
#include "text/header_line.h"
#include "text/line_reader.h"

namespace quor {

using inspection::data_line_facts;
using inspection::examine_data_line;
using inspection::k_any_rare_bytes;

// Opens the path and hands the file to locate_failure_source as a byte source, then closes it once
// the result is a plain value. A null or empty path is turned away before an open is tried, and
// gets the status of a failed open.
read_failure locate_failure(const char *path, std::int64_t fields_per_line, std::int64_t data_line_count) {
    file_source file{};
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &file)) {
        read_failure failure{};
        failure.status = ASCII_IMAGE_OPEN_FAILED;
        return failure;
    }
    const read_failure failure = locate_failure_source(file_byte_source(&file), fields_per_line, data_line_count);
    close_file_source(&file);
    return failure;
}

read_failure locate_failure_source(const byte_source &source, std::int64_t fields_per_line,
                                   std::int64_t data_line_count) {
    read_failure failure{};
    // The reader lives on the heap, zeroed; a failed allocation is reported with the same status
    // as a failed open.
    auto *reader = static_cast<line_reader *>(std::calloc(1, sizeof(line_reader)));
    if (reader == nullptr) {
        failure.status = ASCII_IMAGE_OPEN_FAILED;
        return failure;
    }
    start_line_reader(reader, source);
    line_view line{};
    std::uint64_t number = 0;
    failure.status = ASCII_IMAGE_NO_DATA_LINE;
    // Header lines count towards `number`, so it is the line's place in the file, from 1. The loop
    // leaves the first data line in `line`; if none comes, the status stays
    // ASCII_IMAGE_NO_DATA_LINE and the next loop does not run.
    while (read_line(reader, &line)) {
        ++number;
        if (!is_header_line(line)) {
            failure.status = ASCII_IMAGE_OK;
            break;
        }
    }
    for (std::int64_t data_line = 0; failure.status == ASCII_IMAGE_OK && data_line < data_line_count; ++data_line) {
        if (data_line != 0 && !read_line(reader, &line)) {
            failure = read_failure{ASCII_IMAGE_SHORT_FILE, static_cast<std::uint64_t>(data_line), number + 1, 0, 0};
            break;
        }
        number += data_line != 0 ? 1 : 0;
        // No line can have too few fields here, but the lines are still read, so that a short file
        // is found.
        if (fields_per_line <= 1) {
            continue;
        }
        const bool in_block = line.begin != reader->line_buffer;
        const data_line_facts facts =
            examine_data_line(line.begin, line.end, in_block, padded_end(reader, line), k_any_rare_bytes);
        // One field fewer than asked is enough. For 3 fields, 2 must be taken: "1 2" passes, and
        // so does "1 " with its line feed, which counts as taken after a trailing delimiter; "1"
        // alone fails.
        const auto needed = static_cast<std::uint64_t>(fields_per_line - 1);
        if (facts.taken < needed) {
            // The status set here ends the loop, so the first failing line is the one reported.
            failure = read_failure{ASCII_IMAGE_MISSING_FIELD, static_cast<std::uint64_t>(data_line), number,
                                   facts.taken, needed};
        }
    }
    std::free(reader);
    return failure;
}

} // namespace quor
