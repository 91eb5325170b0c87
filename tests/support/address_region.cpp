// SPDX-License-Identifier: MIT
#include "address_region.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quor_test {

std::size_t page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

address_region::address_region(std::size_t size) : base_(nullptr), size_(size) {
#if defined(_WIN32)
    base_ = static_cast<unsigned char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
#else
    void *address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = address == MAP_FAILED ? nullptr : static_cast<unsigned char *>(address);
#endif
}

address_region::~address_region() {
    if (base_ == nullptr) {
        return;
    }
#if defined(_WIN32)
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, size_);
#endif
}

bool address_region::open_pages(std::size_t offset, std::size_t length) {
    const std::size_t page = page_size();
    const std::size_t first = offset / page * page;
    const std::size_t end = (offset + length + page - 1) / page * page;
#if defined(_WIN32)
    return VirtualAlloc(base_ + first, end - first, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
    return mprotect(base_ + first, end - first, PROT_READ | PROT_WRITE) == 0;
#endif
}

} // namespace quor_test
