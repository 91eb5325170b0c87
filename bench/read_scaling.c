// SPDX-License-Identifier: MIT
/*
 * read_scaling: one read_ascii_image call per thread, each on a file of its
 * own, all started together; prints the total throughput. With --memory,
 * one call on one file, and the peak resident set before and after it, and
 * the most stack the call used (on a thread whose stack was painted first).
 *
 *   read_scaling FIELDS LINES RUNS FILE...     (one thread per FILE)
 *   read_scaling --memory FIELDS LINES FILE
 *
 * Every call gets field counts (FIELDS, 0, 0) and extents (LINES, 1) and an
 * array of its own, allocated and written before the clock starts, so that
 * page faults of the output are not timed. A run's time is from the release
 * of all threads to the end of the last call. Prints one line per run, then
 * the median and the spread ((max - min) / median).
 */
#define _GNU_SOURCE
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "quor_ascii_image.h"

typedef struct {
    const char *path;
    int32_t fields;
    int32_t lines;
    double *values;
    pthread_barrier_t *start;
    int32_t status;
} call_t;

static double now_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

/* VmHWM or VmRSS of this process, in KiB. */
static long status_kb(const char *key) {
    char row[256];
    long kb = -1;
    const size_t key_length = strlen(key);
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    while (fgets(row, sizeof row, f)) {
        if (strncmp(row, key, key_length) == 0 && row[key_length] == ':') {
            kb = atol(row + key_length + 1);
            break;
        }
    }
    fclose(f);
    return kb;
}

static double *filled_array(size_t count) {
    double *values = malloc(count * sizeof(double) + 1);
    if (!values) {
        perror("malloc");
        exit(2);
    }
    for (size_t k = 0; k < count; ++k)
        values[k] = NAN;
    return values;
}

static void *run_call(void *arg) {
    call_t *call = arg;
    pthread_barrier_wait(call->start);
    if (!call->path)
        return NULL; /* the thread alone */
    call->status = read_ascii_image(call->path, call->fields, 0, 0, call->lines, 1, call->values);
    return NULL;
}

static int compare_doubles(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static long long file_bytes(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) {
        perror(path);
        exit(2);
    }
    return (long long)info.st_size;
}

/* Runs the call on a thread whose stack is painted with a pattern first;
 * the deepest byte the pattern lost shows how much stack the call took. */
enum { k_painted_stack_size = 1 << 20, k_paint = 0xA5 };

static size_t stack_used_by(call_t *call) {
    unsigned char *stack = malloc(k_painted_stack_size);
    if (!stack) {
        perror("malloc");
        exit(2);
    }
    memset(stack, k_paint, k_painted_stack_size);
    pthread_barrier_t start;
    pthread_barrier_init(&start, NULL, 1);
    call->start = &start;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, k_painted_stack_size);
    pthread_t id;
    pthread_create(&id, &attributes, run_call, call);
    pthread_join(id, NULL);
    pthread_attr_destroy(&attributes);
    pthread_barrier_destroy(&start);
    size_t untouched = 0;
    while (untouched < k_painted_stack_size && stack[untouched] == k_paint)
        ++untouched;
    free(stack);
    return k_painted_stack_size - untouched;
}

static int memory_mode(int32_t fields, int32_t lines, const char *path) {
    const size_t count = (size_t)fields * (size_t)lines;
    call_t call = {path, fields, lines, filled_array(count), NULL, 0};
    const long before = status_kb("VmHWM");
    const double t0 = now_s();
    const int32_t status = read_ascii_image(path, fields, 0, 0, lines, 1, call.values);
    const double t = now_s() - t0;
    const long after = status_kb("VmHWM");
    /* A second call, on a thread of its own; less what the thread itself
     * takes (its control block and TLS sit in the given stack) without a call. */
    call_t no_call = {NULL, fields, lines, NULL, NULL, 0};
    const size_t with_call = stack_used_by(&call), without = stack_used_by(&no_call);
    const size_t stack = with_call - without;
    printf("file_MB=%.1f array_MiB=%.1f peak_before_call_KiB=%ld peak_after_call_KiB=%ld "
           "added_by_call_KiB=%ld stack_used_by_call_KiB=%.1f seconds=%.3f status=%d\n",
           (double)file_bytes(path) / 1e6, (double)(count * sizeof(double)) / 1048576.0, before, after, after - before,
           (double)stack / 1024.0, t, status);
    free(call.values);
    return status == ASCII_IMAGE_OK && call.status == ASCII_IMAGE_OK ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc == 5 && strcmp(argv[1], "--memory") == 0) {
        return memory_mode((int32_t)atol(argv[2]), (int32_t)atol(argv[3]), argv[4]);
    }
    if (argc < 5) {
        fprintf(stderr, "usage: %s FIELDS LINES RUNS FILE...\n       %s --memory FIELDS LINES FILE\n", argv[0],
                argv[0]);
        return 2;
    }
    const int32_t fields = (int32_t)atol(argv[1]);
    const int32_t lines = (int32_t)atol(argv[2]);
    const int runs = atoi(argv[3]);
    const int threads = argc - 4;
    call_t *calls = calloc((size_t)threads, sizeof *calls);
    pthread_t *ids = calloc((size_t)threads, sizeof *ids);
    double *times = calloc((size_t)runs, sizeof *times);
    pthread_barrier_t start;
    long long bytes = 0;
    for (int k = 0; k < threads; ++k) {
        calls[k].path = argv[4 + k];
        calls[k].fields = fields;
        calls[k].lines = lines;
        calls[k].values = filled_array((size_t)fields * (size_t)lines);
        calls[k].start = &start;
        bytes += file_bytes(calls[k].path);
    }
    for (int r = 0; r < runs; ++r) {
        pthread_barrier_init(&start, NULL, (unsigned)threads + 1);
        for (int k = 0; k < threads; ++k)
            pthread_create(&ids[k], NULL, run_call, &calls[k]);
        pthread_barrier_wait(&start);
        const double t0 = now_s();
        for (int k = 0; k < threads; ++k)
            pthread_join(ids[k], NULL);
        times[r] = now_s() - t0;
        pthread_barrier_destroy(&start);
        for (int k = 0; k < threads; ++k) {
            if (calls[k].status != ASCII_IMAGE_OK) {
                fprintf(stderr, "%s: status %d\n", calls[k].path, calls[k].status);
                return 1;
            }
        }
    }
    qsort(times, (size_t)runs, sizeof *times, compare_doubles);
    const double median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
    printf("threads=%d files_MB=%.1f median_s=%.4f total_MBps=%.0f per_thread_MBps=%.0f spread=%.0f%%\n", threads,
           (double)bytes / 1e6, median, (double)bytes / 1e6 / median, (double)bytes / 1e6 / median / threads,
           (times[runs - 1] - times[0]) / median * 100);
    return 0;
}
