// SPDX-License-Identifier: MIT
#include "parallel_read.h"

#include <atomic>
#include <cstdlib>

#include "part_steps.h"
#include "read_image.h"

namespace quor {
namespace {

// Tasks 0 .. count - 1, each run once by whichever thread takes it first.
struct shared_tasks {
    // The step every task of this run takes, learn_task or convert_task, so that one loop serves
    // both passes.
    void (*run)(shared_tasks *tasks, std::int32_t task);
    std::int32_t count;
    // The next task to hand out; it ends above `count`, since each thread's last take finds no
    // task. With 8 tasks and 3 threads it stops at 11.
    std::atomic<std::int32_t> next;
    const random_access_file *file;
    ascii_image_part *parts;
    // Read by learn_task only; the two fields after it are read by convert_task only.
    std::int64_t fields_per_line;
    std::int64_t data_line_count;
    double *values;
    // The first status other than ASCII_IMAGE_OK and ASCII_IMAGE_MISSING_FIELD
    // a conversion met.
    std::atomic<std::int32_t> fault;
};

void take_tasks(void *context) {
    auto *const tasks = static_cast<shared_tasks *>(context);
    for (;;) {
        // Relaxed order is enough: the counter only has to give each thread a different number,
        // and carries no other data between them.
        const std::int32_t task = tasks->next.fetch_add(1, std::memory_order_relaxed);
        if (task >= tasks->count) {
            return;
        }
        tasks->run(tasks, task);
    }
}

// Runs every task on up to `threads` threads, the calling one among them,
// and returns once all are done.
void run_tasks(shared_tasks *tasks, int threads, start_thread_function start) {
    tasks->next.store(0, std::memory_order_relaxed);
    // One fewer than the most threads, as the calling thread takes tasks too.
    worker_thread workers[k_most_threads - 1];
    int started = 0;
    // No more threads than tasks: 8 threads for 3 tasks start 2 workers beside the caller.
    const int wanted = threads < tasks->count ? threads : tasks->count;
    for (; started < wanted - 1 && started < k_most_threads - 1; ++started) {
        if (!start(&workers[started], take_tasks, tasks)) {
            break;
        }
    }
    take_tasks(tasks);
    // The workers hold a pointer to `tasks`, which lives on the caller's stack, and the caller
    // goes on to read or free what they use, so none may outlast this call.
    for (int k = 0; k < started; ++k) {
        wait_for_worker_thread(&workers[k]);
    }
}

void learn_task(shared_tasks *tasks, std::int32_t task) {
    learn_part(*tasks->file, tasks->fields_per_line, &tasks->parts[task]);
}

// A missing field is no fault here: the join has already found it, and its status is the one
// read_in_parts returns.
void convert_task(shared_tasks *tasks, std::int32_t task) {
    const std::int32_t status = convert_part(*tasks->file, tasks->parts[task], tasks->data_line_count, tasks->values);
    if (status != ASCII_IMAGE_OK && status != ASCII_IMAGE_MISSING_FIELD) {
        std::int32_t none = ASCII_IMAGE_OK;
        // Stores only while `fault` is still ASCII_IMAGE_OK, so the first in time stays, not the
        // first in file order.
        tasks->fault.compare_exchange_strong(none, status);
    }
}

} // namespace

std::int64_t fields_per_line_of(const image_counts &counts) {
    // Widened before adding: three counts of 2147483647 make 6442450941, past 32 bits.
    return static_cast<std::int64_t>(counts.field_counts[0]) + static_cast<std::int64_t>(counts.field_counts[1]) +
           counts.field_counts[2];
}

std::int64_t data_line_count_of(const image_counts &counts) {
    return static_cast<std::int64_t>(counts.extents[0]) * counts.extents[1];
}

std::int32_t plan_parts(const random_access_file &file, std::uint64_t size, std::int64_t fields_per_line,
                        std::int64_t data_line_count, int threads, ascii_image_part *parts, std::int32_t part_count,
                        ascii_image_outcome *outcome, start_thread_function start) {
    if (parts == nullptr || part_count < 1) {
        *outcome = ascii_image_outcome{ASCII_IMAGE_NO_PARTS, 0, 0};
        return ASCII_IMAGE_NO_PARTS;
    }
    find_parts(file, size, part_count, parts);
    // Each task writes only its own entry of `parts`, so the entries need no lock.
    shared_tasks tasks{learn_task,      part_count,      {0},     &file,           parts,
                       fields_per_line, data_line_count, nullptr, {ASCII_IMAGE_OK}};
    run_tasks(&tasks, threads, start);
    // The join needs every part learnt, so it runs after the workers are done, on the calling
    // thread.
    return join_parts(parts, part_count, data_line_count, outcome);
}

std::int32_t read_in_parts(const random_access_file &file, std::uint64_t size, const image_counts &counts,
                           double *values, int threads, std::int32_t part_count, start_thread_function start) {
    auto *const parts = part_count > 1 && threads > 1
                            ? static_cast<ascii_image_part *>(
                                  std::malloc(sizeof(ascii_image_part) * static_cast<std::size_t>(part_count)))
                            : nullptr;
    if (parts == nullptr) {
        // The end is left open, so this read does not stop at `size`.
        byte_range range{&file, 0, UINT64_MAX, false};
        return read_image_source(range_byte_source(&range), counts.field_counts[0], counts.field_counts[1],
                                 counts.field_counts[2], counts.extents[0], counts.extents[1], values,
                                 k_runs_before_kernel_choice);
    }
    const std::int64_t fields_per_line = fields_per_line_of(counts);
    const std::int64_t data_line_count = data_line_count_of(counts);
    ascii_image_outcome outcome{};
    const std::int32_t status =
        plan_parts(file, size, fields_per_line, data_line_count, threads, parts, part_count, &outcome, start);
    std::int32_t result = status;
    if (status == ASCII_IMAGE_OK || status == ASCII_IMAGE_SHORT_FILE || status == ASCII_IMAGE_MISSING_FIELD) {
        shared_tasks tasks{convert_task,    part_count,      {0},    &file,           parts,
                           fields_per_line, data_line_count, values, {ASCII_IMAGE_OK}};
        run_tasks(&tasks, threads, start);
        const std::int32_t fault = tasks.fault.load();
        // A fault met while converting outranks the plan's status; other parts may have stored
        // their values by then.
        result = fault != ASCII_IMAGE_OK ? fault : status;
    }
    std::free(parts);
    return result;
}

} // namespace quor
