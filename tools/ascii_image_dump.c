// SPDX-License-Identifier: MIT
/*
 * ascii_image_dump: reads an ASCII image the way a host application does
 * (load the library by name at run time, look up read_ascii_image, call it)
 * and prints the status by its name, then one row per data line with the
 * fields in columns. Values are printed in the shortest form that reads back
 * to the same double; a slot the call left untouched prints as "nan".
 *
 *   ascii_image_dump FILE FIELD_COUNT_1 FIELD_COUNT_2 FIELD_COUNT_3 EXTENT_1 EXTENT_2
 *
 * The library is found by its file name through the platform's loader (next
 * to this program in a build or an install), or at the path given by the
 * environment variable QUOR_ASCII_IMAGE_LIBRARY.
 */
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quor_ascii_image.h"

#if defined(_WIN32)
#include <windows.h>
#define LIBRARY_FILE_NAME "quor_ascii_image.dll"
typedef HMODULE library_handle;
static library_handle load_library(const char *name) { return LoadLibraryA(name); }
static void *find_symbol(library_handle library, const char *name) {
    return (void *)(uintptr_t)GetProcAddress(library, name);
}
static const char *load_error(void) { return "the library or its function could not be loaded"; }
static void unload_library(library_handle library) { FreeLibrary(library); }
#else
#include <dlfcn.h>
#define LIBRARY_FILE_NAME "libquor_ascii_image.so.1"
typedef void *library_handle;
static library_handle load_library(const char *name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
static void *find_symbol(library_handle library, const char *name) { return dlsym(library, name); }
static const char *load_error(void) { return dlerror(); }
static void unload_library(library_handle library) { dlclose(library); }
#endif

typedef int32_t(QUOR_ASCII_IMAGE_CALL *read_ascii_image_fn)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                            double *);

static const char *status_name(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_OK:
        return "ASCII_IMAGE_OK";
    case ASCII_IMAGE_OPEN_FAILED:
        return "ASCII_IMAGE_OPEN_FAILED";
    case ASCII_IMAGE_NO_DATA_LINE:
        return "ASCII_IMAGE_NO_DATA_LINE";
    case ASCII_IMAGE_SHORT_FILE:
        return "ASCII_IMAGE_SHORT_FILE";
    case ASCII_IMAGE_MISSING_FIELD:
        return "ASCII_IMAGE_MISSING_FIELD";
    default:
        return "unknown status";
    }
}

static int usage(const char *program) {
    fprintf(stderr,
            "usage: %s FILE FIELD_COUNT_1 FIELD_COUNT_2 FIELD_COUNT_3 EXTENT_1 EXTENT_2\n"
            "  Reads FILE with read_ascii_image: (FIELD_COUNT_1 + FIELD_COUNT_2 + FIELD_COUNT_3)\n"
            "  fields from each of (EXTENT_1 * EXTENT_2) data lines. The counts are 32-bit integers.\n",
            program);
    return 2;
}

static int parse_int32(const char *text, int32_t *value) {
    char *end = NULL;
    errno = 0;
    const long long parsed = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return 0;
    }
    *value = (int32_t)parsed;
    return 1;
}

/* The fewest significant digits that read back to the same double, written
 * in plain notation for exponents -4 .. 15 and in scientific notation beyond. */
static void print_value(double value) {
    if (isnan(value) || isinf(value)) {
        fputs(isnan(value) ? "nan" : value < 0 ? "-inf" : "inf", stdout);
        return;
    }
    char text[48];
    int digits = 1;
    for (; digits < 17; ++digits) {
        snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (strtod(text, NULL) == value) {
            break;
        }
    }
    snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const int exponent = atoi(strchr(text, 'e') + 1);
    if (exponent >= -4 && exponent < 16) {
        const int decimals = digits - 1 - exponent;
        snprintf(text, sizeof text, "%.*f", decimals > 0 ? decimals : 0, value);
    }
    fputs(text, stdout);
}

int main(int argc, char **argv) {
    if (argc != 7) {
        return usage(argv[0]);
    }
    int32_t counts[5];
    for (int k = 0; k < 5; ++k) {
        if (!parse_int32(argv[k + 2], &counts[k])) {
            fprintf(stderr, "%s: not a 32-bit integer: %s\n", argv[0], argv[k + 2]);
            return usage(argv[0]);
        }
    }
    const long long fields = (long long)counts[0] + counts[1] + counts[2];
    const long long lines = (long long)counts[3] * counts[4];
    const long long slots = fields > 0 && lines > 0 ? fields * lines : 0;
    if (slots > (long long)(SIZE_MAX / sizeof(double)) || slots > 1LL << 40) {
        fprintf(stderr, "%s: %lld fields x %lld lines is too large to print\n", argv[0], fields, lines);
        return 2;
    }

    const char *library_name = getenv("QUOR_ASCII_IMAGE_LIBRARY");
    library_handle library = load_library(library_name != NULL ? library_name : LIBRARY_FILE_NAME);
    void *symbol = library ? find_symbol(library, "read_ascii_image") : NULL;
    read_ascii_image_fn read_image = NULL;
    memcpy(&read_image, &symbol, sizeof read_image); /* object to function pointer, as dlsym needs */
    if (read_image == NULL) {
        fprintf(stderr, "%s: %s\n", argv[0], load_error());
        if (library) {
            unload_library(library);
        }
        return 2;
    }

    double *values = malloc(slots > 0 ? (size_t)slots * sizeof(double) : 1);
    if (values == NULL) {
        fprintf(stderr, "%s: out of memory for %lld values\n", argv[0], slots);
        unload_library(library);
        return 2;
    }
    for (long long k = 0; k < slots; ++k) {
        values[k] = NAN;
    }
    const int32_t status = read_image(argv[1], counts[0], counts[1], counts[2], counts[3], counts[4], values);
    printf("%s\n", status_name(status));
    if (slots > 0) {
        for (long long i = 0; i < lines; ++i) {
            for (long long j = 0; j < fields; ++j) {
                if (j > 0) {
                    putchar(' ');
                }
                print_value(values[j * lines + i]);
            }
            putchar('\n');
        }
    }
    free(values);
    /* Unloaded as a host would, so that a leak checker sees nothing left. */
    unload_library(library);
    return status == ASCII_IMAGE_OK ? 0 : 1;
}
