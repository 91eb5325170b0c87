// SPDX-License-Identifier: MIT
// Win32 file layer. The path goes to CreateFileA unchanged, as bytes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/file_source.h"

namespace quor {
namespace {

HANDLE handle_of(const file_source *source) {
    return reinterpret_cast<HANDLE>(source->handle); // NOLINT(performance-no-int-to-ptr): stored as an integer
}

// Tells what the handle reads from. Disk files and pipes end their input for
// good; a console or another character device may deliver more after a read
// that found nothing. Directories, and whatever cannot be told, fail.
bool kind_of(HANDLE handle, file_kind *kind) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        *kind = file_kind::stream;
        return GetFileInformationByHandle(handle, &info) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    case FILE_TYPE_PIPE:
        *kind = file_kind::stream;
        return true;
    case FILE_TYPE_CHAR:
        *kind = file_kind::character_device;
        return true;
    default:
        return false;
    }
}

} // namespace

bool open_file_source(const char *path, file_source *source) {
    // Sharing everything excludes no other reader or writer, and lets others
    // rename or delete the file while it is open. Without security attributes
    // the handle is not inherited by child processes. Without
    // FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    file_kind kind = file_kind::stream;
    if (!kind_of(handle, &kind)) {
        CloseHandle(handle);
        return false;
    }
    source->handle = reinterpret_cast<std::intptr_t>(handle);
    source->kind = kind;
    source->regular = GetFileType(handle) == FILE_TYPE_DISK;
    return true;
}

std::ptrdiff_t read_file_source(file_source *source, unsigned char *buffer, std::size_t capacity) {
    constexpr std::size_t max_read = std::size_t{1} << 30; // a DWORD count, and well within ptrdiff_t
    if (capacity > max_read) {
        capacity = max_read;
    }
    DWORD count = 0;
    if (ReadFile(handle_of(source), buffer, static_cast<DWORD>(capacity), &count, nullptr) != 0) {
        return static_cast<std::ptrdiff_t>(count);
    }
    // The writer closing its end of a pipe is the pipe's end of input.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void close_file_source(file_source *source) {
    CloseHandle(handle_of(source));
    source->handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

} // namespace quor
