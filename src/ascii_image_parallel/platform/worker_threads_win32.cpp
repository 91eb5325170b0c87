// SPDX-License-Identifier: MIT
// Win32 threads.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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
    // Both fields are set before CreateThread, since run_work may read them before that call
    // returns.
    thread->work = work;
    thread->context = context;
    // The flag makes the 1 MiB the reserved address space; without it, the size would be the stack
    // committed at the start.
    HANDLE handle =
        CreateThread(nullptr, k_thread_stack_size, run_work, thread, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        return false;
    }
    thread->handle = reinterpret_cast<std::uintptr_t>(handle);
    return true;
}

void wait_for_worker_thread(worker_thread *thread) {
    HANDLE handle = reinterpret_cast<HANDLE>(thread->handle); // NOLINT(performance-no-int-to-ptr): stored as an integer
    // The wait needs the handle open, so closing comes after it, and a record is waited for once
    // per start.
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

int usable_processors() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    // A process with threads in several processor groups can get a zero mask, which leads to the
    // system's count below.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 && process_mask != 0) {
        int count = 0;
        // Each step clears the lowest set bit, so the loop runs once per allowed processor: 1011
        // becomes 1010, 1000, then 0, giving 3.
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
