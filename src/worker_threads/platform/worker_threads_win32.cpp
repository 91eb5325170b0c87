// SPDX-License-Identifier: MIT
// Win32 threads.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <new>

#include "platform/worker_threads.h"

namespace quor {
namespace {

// A thread's own stack: the line reader of a part takes about 40 KiB.
constexpr SIZE_T k_thread_stack_size = SIZE_T{1} << 20;

DWORD WINAPI run_work(void *record) {
    const auto *const thread = static_cast<const worker_thread *>(record);
    thread->work(thread->context);
    return 0;
}

} // namespace

bool start_worker_thread(worker_thread *thread, thread_work work, void *context) {
    // Both fields are set before the thread is created, since run_work may read them before
    // CreateThread even returns.
    thread->work = work;
    thread->context = context;
    // The flag makes the 1 MiB a reservation of address space; without it the size would be the
    // stack's initial commit.
    HANDLE handle =
        CreateThread(nullptr, k_thread_stack_size, run_work, thread, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        return false;
    }
    // Written while the thread may already be running, which is fine because run_work reads only
    // `work` and `context`.
    thread->handle = reinterpret_cast<std::uintptr_t>(handle);
    return true;
}

void wait_for_worker_thread(worker_thread *thread) {
    HANDLE handle = reinterpret_cast<HANDLE>(thread->handle); // NOLINT(performance-no-int-to-ptr): stored as an integer
    WaitForSingleObject(handle, INFINITE);
    // Closing the handle ends its use, so each started thread is waited for exactly once.
    CloseHandle(handle);
}

namespace {

struct lock_and_condition {
    SRWLOCK lock;
    CONDITION_VARIABLE condition;
};
static_assert(sizeof(lock_and_condition) <= sizeof(thread_signal::storage) &&
              alignof(lock_and_condition) <= alignof(thread_signal));

// The object was made by placement new in open_thread_signal, so a signal must be opened before
// any call that comes through here.
lock_and_condition *parts_of(thread_signal *signal) {
    return std::launder(reinterpret_cast<lock_and_condition *>(signal->storage));
}

} // namespace

bool open_thread_signal(thread_signal *signal) {
    auto *parts = new (signal->storage) lock_and_condition;
    InitializeSRWLock(&parts->lock);
    InitializeConditionVariable(&parts->condition);
    return true;
}

// A slim lock and a condition variable hold no resource.
void close_thread_signal(thread_signal * /*signal*/) {}

void lock_thread_signal(thread_signal *signal) { AcquireSRWLockExclusive(&parts_of(signal)->lock); }

void unlock_thread_signal(thread_signal *signal) { ReleaseSRWLockExclusive(&parts_of(signal)->lock); }

void wait_for_thread_signal(thread_signal *signal) {
    lock_and_condition *parts = parts_of(signal);
    // Flags of 0 take the lock again in exclusive mode, the mode lock_thread_signal took it in.
    SleepConditionVariableSRW(&parts->condition, &parts->lock, INFINITE, 0);
}

void wake_thread_signal(thread_signal *signal) { WakeAllConditionVariable(&parts_of(signal)->condition); }

int usable_processors() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    // A process with threads in several processor groups gets masks of zero from a successful
    // call, hence the second test.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 && process_mask != 0) {
        int count = 0;
        // Each round clears the lowest set bit, so 1011 goes to 1010, 1000, then 0, and counts 3.
        for (; process_mask != 0; process_mask &= process_mask - 1) {
            ++count;
        }
        return count;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

} // namespace quor
