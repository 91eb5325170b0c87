// SPDX-License-Identifier: MIT
// POSIX threads.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/worker_threads.h"

namespace quor {
namespace {

// A thread's own stack: the line reader of a part takes about 40 KiB,
// whatever the platform's default is.
constexpr std::size_t k_thread_stack_size = std::size_t{1} << 20;

void *run_work(void *record) {
    const auto *const thread = static_cast<const worker_thread *>(record);
    thread->work(thread->context);
    return nullptr;
}

} // namespace

bool start_worker_thread(worker_thread *thread, thread_work work, void *context) {
    static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setstacksize(&attributes, k_thread_stack_size);
    // The record is filled before pthread_create, as the new thread may read it at once.
    thread->work = work;
    thread->context = context;
    pthread_t id{};
    const bool started = pthread_create(&id, &attributes, run_work, thread) == 0;
    // A created thread no longer needs the attributes, so they go whether or not it started.
    pthread_attr_destroy(&attributes);
    if (started) {
        // Stored perhaps while the work already runs, so the work can't rely on it.
        thread->handle = static_cast<std::uintptr_t>(id);
    }
    return started;
}

// Joining also releases the thread, so each started thread is joined once.
void wait_for_worker_thread(worker_thread *thread) { pthread_join(static_cast<pthread_t>(thread->handle), nullptr); }

int usable_processors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask holds only the processors this process may use: pinned to 2 of 16, it
    // gives 2. If the call fails, the online count below is taken.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        return count > 0 ? count : 1;
    }
#endif
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace quor
