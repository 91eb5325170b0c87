// SPDX-License-Identifier: MIT
// fstat for the POSIX file layer, callable from a library that must load on
// glibc older than 2.33.
//
// Up to glibc 2.32, fstat was an inline wrapper in the headers around
// __fxstat; from 2.33 on it is an exported function, fstat@GLIBC_2.33, and a
// library that calls it refuses to load on any older C library. On x86-64
// Linux the kernel's struct stat is the very struct that <sys/stat.h>
// declares (the x86-64 ABI fixes both; glibc's own wrappers copy nothing), so
// the system call fills it directly, through syscall(), which every glibc of
// the x86-64 port has. Elsewhere the C library's fstat serves.
#ifndef QUOR_ASCII_IMAGE_FILE_STATUS_POSIX_H
#define QUOR_ASCII_IMAGE_FILE_STATUS_POSIX_H

#include <cstddef>
#include <sys/stat.h>

#if defined(__linux__) && defined(__GLIBC__) && defined(__x86_64__) && defined(__LP64__)
#include <sys/syscall.h>
#include <unistd.h>
#define QUOR_FSTAT_BY_SYSTEM_CALL 1
#endif

namespace quor {

// fstat(fd, info): 0, or -1 with errno set.
inline int file_status(int fd, struct stat *info) {
#if defined(QUOR_FSTAT_BY_SYSTEM_CALL)
    // The kernel's layout of x86-64: 144 bytes, the mode at byte 24.
    static_assert(sizeof(struct stat) == 144 && offsetof(struct stat, st_mode) == 24);
    return static_cast<int>(::syscall(SYS_fstat, fd, info));
#else
    return ::fstat(fd, info);
#endif
}

} // namespace quor

#endif
