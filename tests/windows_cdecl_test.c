// SPDX-License-Identifier: MIT
/*
 * A Windows host whose compiler defaults to another calling convention still
 * calls read_ascii_image right: on 32-bit x86 this file is built with -mrtd,
 * which makes every function stdcall (callee removes the arguments) unless it
 * is declared otherwise. The header's declaration must then still say cdecl:
 * if it did not, the call would reference the decorated _read_ascii_image@28
 * and the link with the DLL's import library would fail.
 *
 * The program also makes one call by hand and checks that the function
 * leaves all seven arguments on the stack for the caller to remove.
 *
 *   windows_cdecl_test SAMPLE_FILE
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "quor_ascii_image.h"

static const double k_expected[12] = {1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, -1};

static int check_values(const char *how, const double *values) {
    for (int k = 0; k < 12; ++k) {
        if (values[k] != k_expected[k]) {
            printf("%s: values[%d] is %g, not %g\n", how, k, values[k], k_expected[k]);
            return 0;
        }
    }
    return 1;
}

static void reset(double *values) {
    for (int k = 0; k < 12; ++k) {
        values[k] = -1;
    }
}

#if defined(__i386__)
/* Pushes the seven arguments, calls, and measures how many bytes of them are
 * still on the stack when the function has returned. */
static int32_t call_by_hand(const char *path, double *values, uint32_t *bytes_left) {
    const uint32_t arguments[7] = {(uint32_t)(uintptr_t)path, 1, 1, 1, 2, 2, (uint32_t)(uintptr_t)values};
    int32_t(QUOR_ASCII_IMAGE_CALL * function)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t, double *) =
        read_ascii_image;
    int32_t status = 0;
    uint32_t left = 0;
    __asm__ volatile("movl %%esp, %%edi\n\t"
                     "pushl 24(%%esi)\n\t"
                     "pushl 20(%%esi)\n\t"
                     "pushl 16(%%esi)\n\t"
                     "pushl 12(%%esi)\n\t"
                     "pushl 8(%%esi)\n\t"
                     "pushl 4(%%esi)\n\t"
                     "pushl 0(%%esi)\n\t"
                     "call *%%ebx\n\t"
                     "movl %%edi, %%ecx\n\t"
                     "subl %%esp, %%ecx\n\t"
                     "movl %%edi, %%esp\n\t"
                     : "=a"(status), "=c"(left)
                     : "S"(arguments), "b"(function)
                     : "edx", "edi", "memory", "cc");
    *bytes_left = left;
    return status;
}
#endif

int __cdecl main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s SAMPLE_FILE\n", argv[0]);
        return 2;
    }
    double values[12];
    reset(values);
    int32_t status = read_ascii_image(argv[1], 1, 1, 1, 2, 2, values);
    if (status != ASCII_IMAGE_OK || !check_values("call through the header", values)) {
        printf("call through the header: status %d\n", (int)status);
        return 1;
    }
#if defined(__i386__)
    reset(values);
    uint32_t bytes_left = 0;
    status = call_by_hand(argv[1], values, &bytes_left);
    if (status != ASCII_IMAGE_OK || !check_values("call by hand", values)) {
        printf("call by hand: status %d\n", (int)status);
        return 1;
    }
    if (bytes_left != 7 * 4) {
        printf("the function removed %u of the 28 bytes of its arguments\n", (unsigned)(28 - bytes_left));
        return 1;
    }
    printf("the caller removes the arguments: 28 bytes were left on the stack\n");
#endif
    printf("ok\n");
    return 0;
}
