// SPDX-License-Identifier: MIT
// The steps of a read in parts run on threads: a shared count of tasks
// that every thread, the calling one too, takes the next task from, so a
// thread that could not start only leaves more tasks to the others.
#ifndef QUOR_ASCII_IMAGE_PARALLEL_READ_H
#define QUOR_ASCII_IMAGE_PARALLEL_READ_H

#include <cstdint>

#include "platform/file_range.h"
#include "platform/worker_threads.h"
#include "quor_ascii_image_parallel.h"

namespace quor {

// The most threads one call starts.
inline constexpr int k_most_threads = 256;

// Steps 1 to 3 (part_steps.h) for a file of `size` bytes, steps 2 on
// `threads` threads; `start` starts each thread.
std::int32_t plan_parts(const random_access_file &file, std::uint64_t size, std::int64_t fields_per_line,
                        std::int64_t data_line_count, int threads, ascii_image_part *parts, std::int32_t part_count,
                        ascii_image_outcome *outcome, start_thread_function start);

// The counts of a call, as read_ascii_image takes them.
struct image_counts {
    std::int32_t field_counts[3];
    std::int32_t extents[2];
};

// Their sum and product, exact in 64 bits.
std::int64_t fields_per_line_of(const image_counts &counts);
std::int64_t data_line_count_of(const image_counts &counts);

// The whole read in `part_count` parts on `threads` threads: the plan, then
// every part converted. The parts are taken from the heap; with fewer than
// two parts or threads, or no heap for them, the file is read front to
// back on the calling thread (read_image_source).
std::int32_t read_in_parts(const random_access_file &file, std::uint64_t size, const image_counts &counts,
                           double *values, int threads, std::int32_t part_count, start_thread_function start);

} // namespace quor

#endif
