// SPDX-License-Identifier: MIT
/*
 * read_sizes: what a user sees of one read_ascii_image call at each size.
 *
 *   read_sizes RUNS FILE...   one call per file and run (3 fields per line,
 *                             every line after the first two a data line):
 *                             the median time, and the time per byte, which
 *                             stays flat from the smallest file to the largest
 *   read_sizes --tiny CALLS FILE
 *                             CALLS calls on a small file, against CALLS
 *                             times open + fstat + read + close of it: the
 *                             cost of a call beyond reading the file
 *
 * Each call gets field counts (3, 0, 0) and extents (LINES, 1) and an array
 * allocated and written before the clock starts.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "quor_ascii_image.h"

static double now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return 1e9 * (double)ts.tv_sec + (double)ts.tv_nsec;
}

static int by_value(const void *a, const void *b) {
    const double x = *(const double *)a;
    const double y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *times, int count) {
    qsort(times, (size_t)count, sizeof *times, by_value);
    return count % 2 ? times[count / 2] : 0.5 * (times[count / 2 - 1] + times[count / 2]);
}

/* Data lines of a file: its line feeds less the two header lines. */
static long data_lines(const char *path, long long *bytes) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        perror(path);
        exit(2);
    }
    static char block[1 << 16];
    long lines = 0;
    size_t count;
    *bytes = 0;
    while ((count = fread(block, 1, sizeof block, f)) > 0) {
        *bytes += (long long)count;
        for (const char *p = block; (p = memchr(p, '\n', count - (size_t)(p - block))) != NULL; ++p)
            ++lines;
    }
    fclose(f);
    return lines - 2;
}

static void plain_read(const char *path) {
    static char buffer[32768];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || read(fd, buffer, sizeof buffer) < 0) {
        perror(path);
        exit(2);
    }
    close(fd);
}

static int tiny(int calls, const char *path) {
    double values[3 * 64];
    const int rounds = 7;
    double call_ns[7];
    double read_ns[7];
    long long bytes = 0;
    const long lines = data_lines(path, &bytes);
    for (int r = 0; r < rounds; ++r) {
        double t0 = now_ns();
        for (int k = 0; k < calls; ++k)
            plain_read(path);
        read_ns[r] = (now_ns() - t0) / calls;
        t0 = now_ns();
        for (int k = 0; k < calls; ++k) {
            if (read_ascii_image(path, 3, 0, 0, (int32_t)lines, 1, values) != ASCII_IMAGE_OK) {
                fprintf(stderr, "%s: the call failed\n", path);
                return 1;
            }
        }
        call_ns[r] = (now_ns() - t0) / calls;
    }
    const double call = median(call_ns, rounds);
    const double plain = median(read_ns, rounds);
    printf("tiny file (%lld bytes, %ld data lines): call %.0f ns, open+fstat+read+close %.0f ns, ratio %.2f\n", bytes,
           lines, call, plain, call / plain);
    return 0;
}

int main(int argc, char **argv) {
    if (argc >= 4 && strcmp(argv[1], "--tiny") == 0)
        return tiny(atoi(argv[2]), argv[3]);
    if (argc < 3) {
        fprintf(stderr, "usage: %s RUNS FILE... | --tiny CALLS FILE\n", argv[0]);
        return 2;
    }
    const int runs = atoi(argv[1]);
    double *times = malloc(sizeof(double) * (size_t)runs);
    printf("%12s %12s %10s %10s %9s\n", "bytes", "lines", "ms", "MB/s", "ns/byte");
    for (int f = 2; f < argc; ++f) {
        long long bytes = 0;
        const long lines = data_lines(argv[f], &bytes);
        const size_t slots = (size_t)lines * 3;
        double *values = malloc(slots * sizeof(double) + 1);
        if (!values) {
            perror("malloc");
            return 2;
        }
        for (size_t k = 0; k < slots; ++k)
            values[k] = NAN;
        for (int r = 0; r < runs; ++r) {
            const double t0 = now_ns();
            const int32_t status = read_ascii_image(argv[f], 3, 0, 0, (int32_t)lines, 1, values);
            times[r] = now_ns() - t0;
            if (status != ASCII_IMAGE_OK) {
                fprintf(stderr, "%s: status %d\n", argv[f], status);
                return 1;
            }
        }
        const double ns = median(times, runs);
        printf("%12lld %12ld %10.2f %10.0f %9.3f  %s\n", bytes, lines, ns / 1e6, (double)bytes / ns * 1e3,
               ns / (double)bytes, argv[f]);
        free(values);
    }
    free(times);
    return 0;
}
