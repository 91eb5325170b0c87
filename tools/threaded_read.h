// SPDX-License-Identifier: MIT
// A read on many threads by the parallel library (quor_ascii_image_parallel.h),
// with a progress line on stderr while a large file is read.
#ifndef QUOR_ASCII_IMAGE_DUMP_THREADED_READ_H
#define QUOR_ASCII_IMAGE_DUMP_THREADED_READ_H

#include <cstdint>

namespace quor {

// read_ascii_image_parallel with counts[0..4] (three field counts, two
// extents) on `threads` threads (0: as many as help for the file's size).
// With `progress`, the parts are converted on threads of this program and
// a line on stderr tells how far the read is, then is cleared.
std::int32_t read_on_threads(const char *path, const std::int32_t *counts, double *values, int threads, bool progress);

// Whether a read of this file shows a progress line: stderr is a terminal
// and the file is large enough for the read to take a while.
bool shows_progress(const char *path);

} // namespace quor

#endif
