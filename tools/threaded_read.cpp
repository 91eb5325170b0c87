// SPDX-License-Identifier: MIT
#include "threaded_read.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "quor_ascii_image_parallel.h"

#if defined(_WIN32)
#include <io.h>
#define QUOR_STDERR_IS_A_TERMINAL() (_isatty(2) != 0)
#else
#include <unistd.h>
#define QUOR_STDERR_IS_A_TERMINAL() (isatty(2) != 0)
#endif

namespace quor {
namespace {

// A read of a smaller file ends before a progress line would say much.
constexpr std::int64_t k_progress_bytes = std::int64_t{256} << 20;
constexpr auto k_progress_interval = std::chrono::milliseconds(200);

void show_progress(const char *path, std::int64_t done, std::int64_t total) {
    // A total of 0 counts as finished, which avoids dividing by it; 128 MiB done of 512 MiB gives
    // 25.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    (void)std::fprintf(stderr, "\rascii_image_dump: reading %s: %3d %% of %lld MB", path, percent,
                       static_cast<long long>(total >> 20));
    (void)std::fflush(stderr);
}

} // namespace

bool shows_progress(const char *path) {
    struct stat info {};
    return QUOR_STDERR_IS_A_TERMINAL() && stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::int64_t>(info.st_size) >= k_progress_bytes;
}

// With progress, a plan splits the file into parts, a pool of threads converts them into values,
// and the calling thread only redraws the line until all are done.
std::int32_t read_on_threads(const char *path, const std::int32_t *counts, double *values, int threads, bool progress) {
    if (!progress) {
        return read_ascii_image_parallel(path, counts[0], counts[1], counts[2], counts[3], counts[4], values, threads);
    }
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1. Four
    // workers get room for 32 parts.
    const int workers = threads > 0 ? threads : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    // Parts a few times the threads, so that the line moves often.
    std::vector<ascii_image_part> parts(static_cast<std::size_t>(workers) * 8);
    ascii_image_outcome outcome{};
    const std::int32_t planned = ascii_image_plan(path, counts[0], counts[1], counts[2], counts[3], counts[4], workers,
                                                  parts.data(), static_cast<std::int32_t>(parts.size()), &outcome);
    if (planned == ASCII_IMAGE_NO_PARTS) {
        return read_ascii_image_parallel(path, counts[0], counts[1], counts[2], counts[3], counts[4], values, 1);
    }
    // A short file or a missing field still has its parts converted; the planned status is
    // returned at the end. Other failures stop here, before a thread starts.
    if (planned != ASCII_IMAGE_OK && planned != ASCII_IMAGE_SHORT_FILE && planned != ASCII_IMAGE_MISSING_FIELD) {
        return planned;
    }
    const std::int64_t total = parts.back().end;
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int32_t> fault{ASCII_IMAGE_OK};
    auto convert = [&] {
        // The atomic increment hands each part to one worker, so a thread that finishes early
        // takes the next part.
        for (std::size_t k = next++; k < parts.size(); k = next++) {
            const std::int32_t status = ascii_image_convert_part(path, &parts[k], counts[3], counts[4], values);
            if (status != ASCII_IMAGE_OK && status != ASCII_IMAGE_MISSING_FIELD) {
                fault = status;
            }
            // Added even when the conversion failed: otherwise done would never reach total and
            // the loop below would not end.
            done += parts[k].end - parts[k].begin;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (int k = 0; k < workers; ++k) {
        pool.emplace_back(convert);
    }
    // Progress is looked at once per interval, so the return can lag the last part by about 200
    // ms.
    while (done.load() < total) {
        show_progress(path, done.load(), total);
        std::this_thread::sleep_for(k_progress_interval);
    }
    // Joined before fault is read and before the locals that the workers hold by reference go
    // away.
    for (std::thread &thread : pool) {
        thread.join();
    }
    (void)std::fputs("\r\033[K", stderr); // the line cleared, for what follows
    const std::int32_t faulted = fault.load();
    // A fault met while converting outranks the plan's status.
    return faulted != ASCII_IMAGE_OK ? faulted : planned;
}

} // namespace quor
