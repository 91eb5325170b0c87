// SPDX-License-Identifier: MIT
// The exported calls: the file opened by the reader's file layer and read
// at offsets, the steps of part_steps.h and parallel_read.h over it.
#include "quor_ascii_image_parallel.h"

#include <cstdint>

#include "parallel_read.h"
#include "part_steps.h"
#include "platform/file_range.h"
#include "platform/file_source.h"
#include "platform/worker_threads.h"
#include "read_image.h"

namespace quor {
namespace {

// A file is read on one thread for each this many bytes when the caller
// leaves the count to the library: measured with bench/read_parallel.c on
// the harness's integers, 4 MB read 1.2 times as fast on 2 threads as on
// one, 8 MB 2.6 times on 4, 16 MB 5.1 times on 8 (and a file below 2 MiB,
// on one thread, pays nothing for parts).
constexpr std::uint64_t k_bytes_per_thread = std::uint64_t{2} << 20;

// The parts of a read on threads: a few per thread, so that a thread whose
// parts read slower hands its last ones to the others; none smaller than
// this.
constexpr std::int64_t k_parts_per_thread = 4;
constexpr std::uint64_t k_least_part_bytes = std::uint64_t{1} << 20;

// An open regular file, read at offsets.
struct opened_file {
    file_source source;
    random_access_file access;
    std::uint64_t size;
};

std::ptrdiff_t read_opened_at(void *context, std::uint64_t offset, unsigned char *buffer, std::size_t capacity) {
    return read_file_at(static_cast<const file_source *>(context), offset, buffer, capacity);
}

// Opens `path`. Returns ASCII_IMAGE_OK, ASCII_IMAGE_OPEN_FAILED, or
// ASCII_IMAGE_NO_PARTS for a file that is open but cannot be read in parts
// (the caller closes it then too).
std::int32_t open_file(const char *path, opened_file *file) {
    if (path == nullptr || path[0] == '\0' || !open_file_source(path, &file->source)) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    file->access = random_access_file{read_opened_at, &file->source};
    file->size = 0;
    return file->source.regular && file_size_of(&file->source, &file->size) ? ASCII_IMAGE_OK : ASCII_IMAGE_NO_PARTS;
}

// Runs `step(file)` over the regular file `path`, open for it and closed
// after; instead the open's failure, or ASCII_IMAGE_NO_PARTS for a file
// that cannot be read in parts.
template <class step_on_file> std::int32_t on_regular_file(const char *path, step_on_file step) {
    opened_file file{};
    const std::int32_t opened = open_file(path, &file);
    if (opened == ASCII_IMAGE_OPEN_FAILED) {
        return opened;
    }
    const std::int32_t status = opened == ASCII_IMAGE_OK ? step(file) : opened;
    close_file_source(&file.source);
    return status;
}

int threads_for(std::int32_t threads) {
    const int most = usable_processors();
    const int wanted = threads > 0 ? threads : most;
    return wanted < k_most_threads ? wanted : k_most_threads;
}

// The threads and parts of a read of `size` bytes that asked for
// `threads` (0 or less: as many as help).
struct thread_plan {
    int threads;
    std::int32_t parts;
};

thread_plan plan_threads(std::uint64_t size, std::int32_t threads) {
    int used = threads_for(threads);
    if (threads <= 0) {
        const std::uint64_t helpful = size / k_bytes_per_thread;
        used = helpful < static_cast<std::uint64_t>(used) ? static_cast<int>(helpful) : used;
    }
    const std::uint64_t most_parts = size / k_least_part_bytes;
    const std::int64_t wanted_parts = k_parts_per_thread * used;
    const auto parts = static_cast<std::int32_t>(
        most_parts < static_cast<std::uint64_t>(wanted_parts) ? static_cast<std::int64_t>(most_parts) : wanted_parts);
    return thread_plan{parts < used ? parts : used, parts};
}

} // namespace
} // namespace quor

using quor::image_counts;
using quor::opened_file;

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL ascii_image_find_parts(const char *path,
                                                                                             std::int32_t part_count,
                                                                                             ascii_image_part *parts) {
    if (parts == nullptr || part_count < 1) {
        return ASCII_IMAGE_NO_PARTS;
    }
    return quor::on_regular_file(path, [&](const opened_file &file) {
        quor::find_parts(file.access, file.size, part_count, parts);
        return part_count;
    });
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL ascii_image_learn_part(const char *path,
                                                                                             std::int32_t field_count_1,
                                                                                             std::int32_t field_count_2,
                                                                                             std::int32_t field_count_3,
                                                                                             ascii_image_part *part) {
    if (part == nullptr) {
        return ASCII_IMAGE_NO_PARTS;
    }
    const image_counts counts{{field_count_1, field_count_2, field_count_3}, {1, 1}};
    return quor::on_regular_file(path, [&](const opened_file &file) {
        quor::learn_part(file.access, quor::fields_per_line_of(counts), part);
        return ASCII_IMAGE_OK;
    });
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL
ascii_image_join_parts(ascii_image_part *parts, std::int32_t part_count, std::int32_t extent_1, std::int32_t extent_2,
                       ascii_image_outcome *outcome) {
    const image_counts counts{{1, 0, 0}, {extent_1, extent_2}};
    ascii_image_outcome result{};
    const std::int32_t status = quor::join_parts(parts, part_count, quor::data_line_count_of(counts), &result);
    if (outcome != nullptr) {
        *outcome = result;
    }
    return status;
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL ascii_image_convert_part(
    const char *path, const ascii_image_part *part, std::int32_t extent_1, std::int32_t extent_2, double *values) {
    if (part == nullptr || part->learnt != 1) {
        return ASCII_IMAGE_NO_PARTS;
    }
    const image_counts counts{{1, 0, 0}, {extent_1, extent_2}};
    return quor::on_regular_file(path, [&](const opened_file &file) {
        return quor::convert_part(file.access, *part, quor::data_line_count_of(counts), values);
    });
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL
ascii_image_plan(const char *path, std::int32_t field_count_1, std::int32_t field_count_2, std::int32_t field_count_3,
                 std::int32_t extent_1, std::int32_t extent_2, std::int32_t threads, ascii_image_part *parts,
                 std::int32_t part_count, ascii_image_outcome *outcome) {
    const image_counts counts{{field_count_1, field_count_2, field_count_3}, {extent_1, extent_2}};
    ascii_image_outcome result{ASCII_IMAGE_NO_PARTS, 0, 0};
    const std::int32_t status = quor::on_regular_file(path, [&](const opened_file &file) {
        return quor::plan_parts(file.access, file.size, quor::fields_per_line_of(counts),
                                quor::data_line_count_of(counts), quor::threads_for(threads), parts, part_count,
                                &result, quor::start_worker_thread);
    });
    result.status = status;
    if (outcome != nullptr) {
        *outcome = result;
    }
    return status;
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_parallel(
    const char *path, std::int32_t field_count_1, std::int32_t field_count_2, std::int32_t field_count_3,
    std::int32_t extent_1, std::int32_t extent_2, double *values, std::int32_t threads) {
    opened_file file{};
    const std::int32_t opened = quor::open_file(path, &file);
    if (opened == ASCII_IMAGE_OPEN_FAILED) {
        return opened;
    }
    std::int32_t status = ASCII_IMAGE_OK;
    if (opened != ASCII_IMAGE_OK) {
        // No regular file: read once, front to back, as it arrives.
        status = quor::read_image_source(quor::file_byte_source(&file.source), field_count_1, field_count_2,
                                         field_count_3, extent_1, extent_2, values, quor::k_runs_before_kernel_choice);
    } else {
        const image_counts counts{{field_count_1, field_count_2, field_count_3}, {extent_1, extent_2}};
        const quor::thread_plan plan = quor::plan_threads(file.size, threads);
        status = quor::read_in_parts(file.access, file.size, counts, values, plan.threads, plan.parts,
                                     quor::start_worker_thread);
    }
    quor::close_file_source(&file.source);
    return status;
}

extern "C" QUOR_ASCII_IMAGE_EXPORT std::int32_t QUOR_ASCII_IMAGE_CALL
read_ascii_image_block(const char *path, const ascii_image_part *parts, std::int32_t part_count,
                       std::int64_t first_line, std::int32_t line_count, double *block) {
    return quor::on_regular_file(path, [&](const opened_file &file) {
        return quor::read_block(file.access, parts, part_count, first_line, line_count, block);
    });
}
