// SPDX-License-Identifier: MIT
#include "address_region.h"

#include <cstring>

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

// Reserves address ranges with no access, opens chosen pages in them and sets arrays of doubles
// flush against the closed part that follows. A guarded_array owns its address_region: its
// constructor reserves the range, opens the middle pages and counts back from their end to place
// the array. Failure shows as a null pointer, so base() or ok() has to be checked before the
// memory is used.
std::size_t page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

bool beyond_user_addresses(const void *first, std::uint64_t bytes) {
    constexpr bool k_wide = sizeof(void *) == 8;
#if defined(__x86_64__) || defined(_M_X64)
    constexpr int k_bits = k_wide ? 47 : 32;
#elif defined(__aarch64__) || defined(_M_ARM64)
    constexpr int k_bits = k_wide ? 48 : 32;
#else
    constexpr int k_bits = k_wide ? 0 : 32;
#endif
    if (k_bits == 0) {
        return false;
    }
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(first);
    // Subtracting here keeps address + bytes from overflowing. With 47 bits and an address of
    // 2^46, 2^46 bytes still fit and one more gives true.
    return bytes > (std::uint64_t{1} << k_bits) - address;
}

address_region::address_region(std::size_t size) : base_(nullptr), size_(size) {
#if defined(_WIN32)
    base_ = static_cast<unsigned char *>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
#else
    void *address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, while base() promises null.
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
    // Rounds outwards to whole pages: with 4096-byte pages, offset 5000 and length 100 open bytes
    // 4096 to 8191.
    const std::size_t end = (offset + length + page - 1) / page * page;
#if defined(_WIN32)
    return VirtualAlloc(base_ + first, end - first, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
    return mprotect(base_ + first, end - first, PROT_READ | PROT_WRITE) == 0;
#endif
}

namespace {

std::size_t round_up(std::size_t size, std::size_t step) { return (size + step - 1) / step * step; }

} // namespace

guarded_array::guarded_array(std::size_t slots, std::size_t guard)
    : region_(page_size() + round_up(slots * sizeof(double), page_size()) + round_up(guard, page_size()) + page_size()),
      slack_(nullptr), values_(nullptr), slots_(slots), fill_value_(0) {
    const std::size_t page = page_size();
    // An empty array still gets one open page, all of it slack; the extra page in the region's
    // size leaves the full guard behind it.
    const std::size_t open = round_up(slots * sizeof(double), page) + (slots == 0 ? page : 0);
    if (region_.base() == nullptr || !region_.open_pages(page, open)) {
        return;
    }
    slack_ = region_.base() + page;
    // With 4096-byte pages, 3 slots take the last 24 bytes, so values_ is slack_ + 4072 and 509
    // sentinels precede it.
    values_ = reinterpret_cast<double *>(slack_ + open - slots * sizeof(double));
}

void guarded_array::fill(double value) {
    fill_value_ = value;
    auto *end = values_ + slots_;
    for (auto *slot = reinterpret_cast<double *>(slack_); slot != end; ++slot) {
        *slot = value;
    }
}

bool guarded_array::slack_untouched() const {
    for (const auto *slot = reinterpret_cast<const double *>(slack_); slot != values_; ++slot) {
        // Compares bytes, since a NaN fill value would differ from itself under ==.
        if (std::memcmp(slot, &fill_value_, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace quor_test
