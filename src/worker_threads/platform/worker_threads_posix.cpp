// SPDX-License-Identifier: MIT
// POSIX threads.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>

#include "platform/worker_threads.h"

// glibc 2.34 moved the thread functions from libpthread into libc and gave
// three of them a new symbol version; a library linked here would ask for
// that version and fail to load on an older glibc. Binding them to their
// first version, which glibc still exports with the same behaviour, keeps
// the modules loading on every glibc since 2.17 (libpthread.so.0, linked
// too, provides them there). The others (the mutex functions, the
// condition variables' 2.3.2 versions) carry their old versions already;
// the 2.2.5 condition variables are another ABI and are never asked for.
#if defined(__GLIBC__) && !defined(__clang_analyzer__)
#if defined(__x86_64__) && !defined(__ILP32__)
#define QUOR_FIRST_GLIBC_VERSION "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define QUOR_FIRST_GLIBC_VERSION "GLIBC_2.17"
#endif
#endif
#if defined(QUOR_FIRST_GLIBC_VERSION)
__asm__(".symver pthread_create,pthread_create@" QUOR_FIRST_GLIBC_VERSION);
__asm__(".symver pthread_join,pthread_join@" QUOR_FIRST_GLIBC_VERSION);
__asm__(".symver pthread_attr_setstacksize,pthread_attr_setstacksize@" QUOR_FIRST_GLIBC_VERSION);
#endif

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
    thread->work = work;
    thread->context = context;
    pthread_t id{};
    const bool started = pthread_create(&id, &attributes, run_work, thread) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        thread->handle = static_cast<std::uintptr_t>(id);
    }
    return started;
}

void wait_for_worker_thread(worker_thread *thread) { pthread_join(static_cast<pthread_t>(thread->handle), nullptr); }

namespace {

struct lock_and_condition {
    pthread_mutex_t lock;
    pthread_cond_t condition;
};
static_assert(sizeof(lock_and_condition) <= sizeof(thread_signal::storage) &&
              alignof(lock_and_condition) <= alignof(thread_signal));

lock_and_condition *parts_of(thread_signal *signal) {
    return std::launder(reinterpret_cast<lock_and_condition *>(signal->storage));
}

} // namespace

bool open_thread_signal(thread_signal *signal) {
    auto *parts = new (signal->storage) lock_and_condition;
    if (pthread_mutex_init(&parts->lock, nullptr) != 0) {
        return false;
    }
    if (pthread_cond_init(&parts->condition, nullptr) != 0) {
        pthread_mutex_destroy(&parts->lock);
        return false;
    }
    return true;
}

void close_thread_signal(thread_signal *signal) {
    lock_and_condition *parts = parts_of(signal);
    pthread_cond_destroy(&parts->condition);
    pthread_mutex_destroy(&parts->lock);
}

void lock_thread_signal(thread_signal *signal) { pthread_mutex_lock(&parts_of(signal)->lock); }

void unlock_thread_signal(thread_signal *signal) { pthread_mutex_unlock(&parts_of(signal)->lock); }

void wait_for_thread_signal(thread_signal *signal) {
    lock_and_condition *parts = parts_of(signal);
    pthread_cond_wait(&parts->condition, &parts->lock);
}

void wake_thread_signal(thread_signal *signal) { pthread_cond_broadcast(&parts_of(signal)->condition); }

int usable_processors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        return count > 0 ? count : 1;
    }
#endif
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace quor
