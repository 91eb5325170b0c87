// SPDX-License-Identifier: MIT
// Whether a run of doubles at an address could be an array the process has:
// a caller that miscounts hands over counts no real array can have, and then
// the reader must store nothing at all.
//
// A processor's user addresses come in tiers. On x86-64 they end at 2^47
// with 4-level paging and at 2^56 with 5-level paging, where Linux maps
// above 2^47 only for a program that asks (an mmap hint above it); on
// aarch64 they end at 2^48, and at 2^52 only for a program that asks.
// Neither system places a mapping across a tier's end unless told to map at
// a fixed address there. So an array ends in the tier its first byte lies
// in, and a count that would carry it past that tier's end is no real
// array. Where the tiers are not known here (s390x, for one, maps up to
// 2^64 on demand), only the end of all addresses bounds the array, and an
// object of more than PTRDIFF_MAX bytes cannot exist for C or C++ anyway
// (on 64-bit processors; a 32-bit process may map more than 2 GiB).
#ifndef QUOR_ASCII_IMAGE_ADDRESS_SPACE_H
#define QUOR_ASCII_IMAGE_ADDRESS_SPACE_H

#include <cstddef>
#include <cstdint>

namespace quor {

// The last address of the tier that `address` lies in, on this processor.
constexpr std::uint64_t last_address_of_tier(std::uint64_t address) {
    constexpr std::uint64_t all_addresses = UINTPTR_MAX;
#if UINTPTR_MAX == UINT64_MAX && (defined(__x86_64__) || defined(_M_X64))
    constexpr std::uint64_t tiers[] = {(std::uint64_t{1} << 47) - 1, (std::uint64_t{1} << 56) - 1, all_addresses};
#elif UINTPTR_MAX == UINT64_MAX && (defined(__aarch64__) || defined(_M_ARM64))
    constexpr std::uint64_t tiers[] = {(std::uint64_t{1} << 48) - 1, (std::uint64_t{1} << 52) - 1, all_addresses};
#else
    constexpr std::uint64_t tiers[] = {all_addresses};
#endif
    for (const std::uint64_t last : tiers) {
        if (address <= last) {
            return last;
        }
    }
    return all_addresses;
}

// The address the processor uses for a pointer: aarch64 ignores the top
// byte (Android's allocator, MTE and HWASan put a tag there).
inline std::uint64_t address_of(const void *pointer) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
#if UINTPTR_MAX == UINT64_MAX && (defined(__aarch64__) || defined(_M_ARM64))
    return address & ((std::uint64_t{1} << 56) - 1);
#else
    return address;
#endif
}

// Whether `count` doubles (count > 0) starting at `first` (non-null) fit
// within the tier of `first`, and so could be an array of the process.
inline bool could_be_array(const double *first, std::uint64_t count) {
    const std::uint64_t address = address_of(first);
    // The bytes from `first` to the tier's end; `first` is not null, so the
    // count does not wrap even for a tier that ends at the last address.
    const std::uint64_t room = last_address_of_tier(address) - address + 1;
    if (count > room / sizeof(double)) {
        return false;
    }
#if UINTPTR_MAX == UINT64_MAX
    return count <= static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(double);
#else
    return true;
#endif
}

} // namespace quor

#endif
