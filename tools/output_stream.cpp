// SPDX-License-Identifier: MIT
#include "output_stream.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quor {
namespace {

#if defined(_WIN32)
constexpr const char *k_separators = "/\\:";
#else
constexpr const char *k_separators = "/";
#endif

// The folder part of a path with its last separator, "" for a bare name:
// the temporary file goes there, so that the rename stays on one file
// system and replaces the file in one step.
std::string folder_of(const std::string &path) {
    const std::size_t cut = path.find_last_of(k_separators);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Keeps errno across the clean-up after a failure.
class errno_kept {
  public:
    errno_kept() : saved_(errno) {}
    errno_kept(const errno_kept &) = delete;
    errno_kept &operator=(const errno_kept &) = delete;
    ~errno_kept() { errno = saved_; }

  private:
    int saved_;
};

#if defined(_WIN32)

// The file that the output replaces: `path` when it names a regular file or
// nothing yet; false when it names something else (a device such as NUL),
// which is written into directly.
bool find_replaced(const char *path, std::string *replaced) {
    struct stat info {};
    if (stat(path, &info) != 0) {
        *replaced = path;
        return errno == ENOENT;
    }
    *replaced = path;
    return S_ISREG(info.st_mode);
}

std::FILE *create_temporary(const std::string &replaced, std::string *temporary) {
    const std::string stem = folder_of(replaced) + ".ascii_image_dump-" + std::to_string(_getpid()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = stem + std::to_string(attempt) + ".tmp";
        const int descriptor = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0) {
            *temporary = name;
            std::FILE *const file = _fdopen(descriptor, "wb");
            if (file == nullptr) {
                const errno_kept kept;
                _close(descriptor);
                std::remove(name.c_str());
                temporary->clear();
            }
            return file;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

bool flush_to_disk(std::FILE *file) { return _commit(_fileno(file)) == 0; }

bool replace(const std::string &temporary, const std::string &replaced) {
    if (MoveFileExA(temporary.c_str(), replaced.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

#else

// The mode that a new file gets from the process's umask, as fopen gives it.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The regular file that the output replaces, with the mode the output
// keeps: `path`, or the file a symbolic link at `path` points to (the link
// stays); false when it names something else (a device such as /dev/null,
// a pipe, a folder), which is written into directly.
bool find_replaced(const char *path, std::string *replaced, mode_t *mode) {
    *replaced = path;
    struct stat info {};
    if (lstat(path, &info) != 0) {
        *mode = new_file_mode();
        return errno == ENOENT;
    }
    if (S_ISLNK(info.st_mode)) {
        char *const target = realpath(path, nullptr);
        if (target == nullptr) {
            return false;
        }
        *replaced = target;
        std::free(target);
        if (stat(replaced->c_str(), &info) != 0) {
            return false;
        }
    }
    *mode = info.st_mode & 07777;
    return S_ISREG(info.st_mode);
}

std::FILE *create_temporary(const std::string &replaced, mode_t mode, std::string *temporary) {
    std::string name = folder_of(replaced) + ".ascii_image_dump-XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE *const file = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (file == nullptr) {
        const errno_kept kept;
        close(descriptor);
        unlink(name.c_str());
        return nullptr;
    }
    *temporary = name;
    return file;
}

bool flush_to_disk(std::FILE *file) { return fsync(fileno(file)) == 0; }

bool replace(const std::string &temporary, const std::string &replaced) {
    return std::rename(temporary.c_str(), replaced.c_str()) == 0;
}

#endif

} // namespace

output_stream::~output_stream() { discard(); }

std::FILE *output_stream::open() {
#if defined(SIGXFSZ)
    // Past a file size limit a write then fails with EFBIG, reported and
    // cleaned up, instead of the signal ending the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (path_ == nullptr) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY); // the same bytes on every platform
#endif
        file_ = stdout;
        return file_;
    }
#if defined(_WIN32)
    const bool replaceable = find_replaced(path_, &replaced_);
    file_ = replaceable ? create_temporary(replaced_, &temporary_) : std::fopen(path_, "wb");
#else
    mode_t mode = 0;
    const bool replaceable = find_replaced(path_, &replaced_, &mode);
    file_ = replaceable ? create_temporary(replaced_, mode, &temporary_) : std::fopen(path_, "wb");
#endif
    return file_;
}

bool output_stream::close(bool written) {
    std::FILE *const file = file_;
    if (file == stdout) {
        file_ = nullptr;
        return std::fflush(file) == 0 && written && std::ferror(file) == 0;
    }
    const bool flushed =
        std::fflush(file) == 0 && written && std::ferror(file) == 0 && (temporary_.empty() || flush_to_disk(file));
    const int reason = errno;
    file_ = nullptr;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) {
        errno = reason;
    }
    if (!flushed || !closed) {
        discard();
        return false;
    }
    if (!temporary_.empty() && !replace(temporary_, replaced_)) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void output_stream::discard() {
    const errno_kept kept;
    if (file_ != nullptr && file_ != stdout) {
        std::fclose(file_);
    }
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace quor
