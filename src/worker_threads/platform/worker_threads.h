// SPDX-License-Identifier: MIT
// Threads of the platform (POSIX threads, Win32 threads), reduced to what
// the modules that run work on threads need: start one, wait for it, and a
// signal by which two threads hand work to one another. No std::thread or
// std::condition_variable: a library must not need the C++ runtime when
// loaded.
#ifndef QUOR_ASCII_IMAGE_WORKER_THREADS_H
#define QUOR_ASCII_IMAGE_WORKER_THREADS_H

#include <cstddef>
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

// A lock and a condition on it: threads change what they share only while
// they hold the lock, and one waits (the lock let go meanwhile) until
// another has changed it and woken it. It lies where it was opened until
// it is closed.
struct thread_signal {
    alignas(std::max_align_t) unsigned char storage[128]; // the platform's lock and condition
};

// False, with nothing to close, when the platform cannot make one.
bool open_thread_signal(thread_signal *signal);
void close_thread_signal(thread_signal *signal);
void lock_thread_signal(thread_signal *signal);
void unlock_thread_signal(thread_signal *signal);
// With the lock held: lets it go until woken (or spuriously), then takes it
// again. Callers test what they wait for in a loop.
void wait_for_thread_signal(thread_signal *signal);
// Wakes every thread that waits; called with the lock held.
void wake_thread_signal(thread_signal *signal);

// The processors this process may run on (at least 1).
int usable_processors();

} // namespace quor

#endif
