// SPDX-License-Identifier: MIT
// Win32 positioned reads: ReadFile with the offset in an OVERLAPPED on a
// handle opened for plain (synchronous) reads.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/file_range.h"
#include "platform/file_source.h"

namespace quor {
namespace {

HANDLE handle_of(const file_source *source) {
    return reinterpret_cast<HANDLE>(source->handle); // NOLINT(performance-no-int-to-ptr): stored as an integer
}

} // namespace

std::ptrdiff_t read_file_at(const file_source *source, std::uint64_t offset, unsigned char *buffer,
                            std::size_t capacity) {
    constexpr std::size_t max_read = std::size_t{1} << 30;
    if (capacity > max_read) {
        capacity = max_read;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    if (ReadFile(handle_of(source), buffer, static_cast<DWORD>(capacity), &count, &at) != 0) {
        return static_cast<std::ptrdiff_t>(count);
    }
    // A read that starts at or past the end of the file.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool file_size_of(const file_source *source, std::uint64_t *size) {
    LARGE_INTEGER bytes{};
    if (GetFileSizeEx(handle_of(source), &bytes) == 0 || bytes.QuadPart < 0) {
        return false;
    }
    *size = static_cast<std::uint64_t>(bytes.QuadPart);
    return true;
}

} // namespace quor
