// SPDX-License-Identifier: MIT
// Threads of the platform (POSIX threads, Win32 threads), reduced to what
// running the same work on several threads needs: start one, wait for it.
// No std::thread: the library must not need the C++ runtime when loaded.
#ifndef QUOR_ASCII_IMAGE_WORKER_THREADS_H
#define QUOR_ASCII_IMAGE_WORKER_THREADS_H

#include <cstdint>

namespace quor {

using thread_work = void (*)(void *context);

// A thread and its work; it lies where the caller keeps it until the
// thread has been waited for (the thread reads its work from it).
struct worker_thread {
    std::uintptr_t handle;
    thread_work work;
    void *context;
};

// Starts `work(context)` on a thread of its own. Returns false, with
// nothing started, when the platform cannot start one.
using start_thread_function = bool (*)(worker_thread *thread, thread_work work, void *context);

bool start_worker_thread(worker_thread *thread, thread_work work, void *context);
void wait_for_worker_thread(worker_thread *thread);

// The processors this process may run on (at least 1).
int usable_processors();

} // namespace quor

#endif
