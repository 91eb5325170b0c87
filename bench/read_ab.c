// SPDX-License-Identifier: MIT
/*
 * read_ab: two or more builds of the library in one process, each loaded
 * by dlopen and called in turn on the same file, so that every build meets
 * the same machine: on a shared host, where one process can run at half the
 * speed of the next, the minimum over calls made side by side is the figure
 * that compares builds.
 *
 *   read_ab FIELDS LINES CALLS FILE LIBRARY...
 *
 * Every call gets field counts (FIELDS, 0, 0) and extents (LINES, 1) and the
 * same array, written before the first call. Each round calls every build
 * once, starting one build further on than the round before, so that no
 * build always runs first. After each call the values are compared with
 * those of the first build; any difference, or a status other than OK,
 * ends the run with exit status 1. Prints, per build, the minimum and the
 * median time and the MB/s at the minimum.
 *
 * Built for Windows too (bench/read_ab_windows.sh), where it loads DLLs.
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

typedef int32_t (*read_call)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t, double *);

enum { max_builds = 8 };

#ifdef _WIN32
static double now_ms(void) {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1e3 * (double)count.QuadPart / (double)frequency.QuadPart;
}

static void *find_read_call(const char *library) {
    HMODULE module = LoadLibraryA(library);
    void *symbol = NULL;
    if (module) {
        FARPROC found = GetProcAddress(module, "read_ascii_image");
        memcpy(&symbol, &found, sizeof symbol);
    }
    if (!symbol) {
        fprintf(stderr, "read_ab: no read_ascii_image in %s (error %lu)\n", library, (unsigned long)GetLastError());
    }
    return symbol;
}
#else
static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return 1e3 * (double)ts.tv_sec + 1e-6 * (double)ts.tv_nsec;
}

static void *find_read_call(const char *library) {
    void *module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void *symbol = module ? dlsym(module, "read_ascii_image") : NULL;
    if (!symbol) {
        fprintf(stderr, "read_ab: %s\n", dlerror());
    }
    return symbol;
}
#endif

static int by_value(const void *a, const void *b) {
    const double x = *(const double *)a;
    const double y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    if (argc < 6 || argc - 5 > max_builds) {
        fprintf(stderr, "usage: read_ab FIELDS LINES CALLS FILE LIBRARY... (at most %d)\n", max_builds);
        return 2;
    }
    const int32_t fields = (int32_t)atol(argv[1]);
    const int32_t lines = (int32_t)atol(argv[2]);
    const int calls = atoi(argv[3]);
    const char *path = argv[4];
    const int builds = argc - 5;
    struct stat file;
    if (fields <= 0 || lines <= 0 || calls <= 0 || stat(path, &file) != 0) {
        fprintf(stderr, "read_ab: bad counts, or no file %s\n", path);
        return 2;
    }
    read_call read[max_builds];
    for (int b = 0; b < builds; ++b) {
        void *symbol = find_read_call(argv[5 + b]);
        if (!symbol) {
            return 2;
        }
        memcpy(&read[b], &symbol, sizeof symbol);
    }
    const size_t count = (size_t)fields * (size_t)lines;
    double *values = malloc(count * sizeof *values);
    double *first = malloc(count * sizeof *first);
    double *times = malloc((size_t)builds * (size_t)calls * sizeof *times);
    if (!values || !first || !times) {
        fprintf(stderr, "read_ab: out of memory\n");
        return 2;
    }
    memset(values, 0, count * sizeof *values);
    for (int round = 0; round < calls; ++round) {
        for (int turn = 0; turn < builds; ++turn) {
            const int b = (round + turn) % builds;
            const double start = now_ms();
            const int32_t status = read[b](path, fields, 0, 0, lines, 1, values);
            times[b * calls + round] = now_ms() - start;
            if (status != 0) {
                fprintf(stderr, "read_ab: %s gave status %d\n", argv[5 + b], (int)status);
                return 1;
            }
            if (round == 0 && turn == 0) {
                memcpy(first, values, count * sizeof *values);
            } else if (memcmp(first, values, count * sizeof *values) != 0) {
                fprintf(stderr, "read_ab: %s and %s give different values\n", argv[5], argv[5 + b]);
                return 1;
            }
        }
    }
    printf("%-48s %9s %9s %8s\n", "library", "min ms", "median ms", "MB/s");
    for (int b = 0; b < builds; ++b) {
        double *own = times + b * calls;
        qsort(own, (size_t)calls, sizeof *own, by_value);
        printf("%-48s %9.1f %9.1f %8.0f\n", argv[5 + b], own[0], own[calls / 2], 1e-3 * (double)file.st_size / own[0]);
    }
    printf("same values from every build\n");
    free(times);
    free(first);
    free(values);
    return 0;
}
