// SPDX-License-Identifier: MIT
/*
 * read_parallel: one file read by read_ascii_image_parallel on each thread
 * count given, and by read_ascii_image (one call, one thread) in the same
 * run; prints MB/s (min of RUNS runs, i.e. the best time) and the ratio to
 * the one call.
 *
 *   read_parallel FIELDS LINES RUNS FILE THREADS...
 *
 * Field counts (FIELDS, 0, 0), extents (LINES, 1). The array is allocated
 * and written once before the clock starts, so that page faults of the
 * output are not timed, and every read's bits are compared with the one
 * call's.
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "quor_ascii_image.h"
#include "quor_ascii_image_parallel.h"

static double now_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

/* The best time of `runs` reads on `threads` threads (0: read_ascii_image). */
static double best_time(const char *path, int32_t fields, int32_t lines, int runs, int threads, double *values,
                        int32_t *status) {
    double best = INFINITY;
    for (int run = 0; run < runs; ++run) {
        const double t0 = now_s();
        *status = threads == 0 ? read_ascii_image(path, fields, 0, 0, lines, 1, values)
                               : read_ascii_image_parallel(path, fields, 0, 0, lines, 1, values, threads);
        const double t = now_s() - t0;
        best = t < best ? t : best;
    }
    return best;
}

int main(int argc, char **argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: read_parallel FIELDS LINES RUNS FILE THREADS...\n");
        return 2;
    }
    const int32_t fields = atoi(argv[1]);
    const int32_t lines = atoi(argv[2]);
    const int runs = atoi(argv[3]);
    const char *const path = argv[4];
    struct stat info;
    if (stat(path, &info) != 0) {
        perror(path);
        return 2;
    }
    const double mb = (double)info.st_size / 1e6;
    const size_t count = (size_t)fields * (size_t)lines;
    double *const one = malloc(count * sizeof(double));
    double *const values = malloc(count * sizeof(double));
    if (!one || !values) {
        perror("malloc");
        return 2;
    }
    for (size_t k = 0; k < count; ++k) {
        one[k] = values[k] = NAN;
    }
    int32_t status = 0;
    const double sequential = best_time(path, fields, lines, runs, 0, one, &status);
    printf("one read_ascii_image call: %8.0f MB/s (status %d)\n", mb / sequential, status);
    for (int k = 5; k < argc; ++k) {
        const int threads = atoi(argv[k]);
        const double t = best_time(path, fields, lines, runs, threads, values, &status);
        const int same = memcmp(values, one, count * sizeof(double)) == 0;
        printf("%3d threads:               %8.0f MB/s  %5.2fx the one call  (status %d, %s bits)\n", threads, mb / t,
               sequential / t, status, same ? "the same" : "OTHER");
    }
    free(one);
    free(values);
    return 0;
}
