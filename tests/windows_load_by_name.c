// SPDX-License-Identifier: MIT
/* A Windows host: loads quor_ascii_image.dll by name and reads the sample. */
#include <stdio.h>
#include <windows.h>

#include "quor_ascii_image.h"

/* The pointer type names the calling convention, as the header does. */
typedef int32_t(QUOR_ASCII_IMAGE_CALL *read_ascii_image_fn)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                            double *);

int main(int argc, char **argv) {
    HMODULE library = LoadLibraryA("quor_ascii_image.dll");
    FARPROC symbol = library != NULL ? GetProcAddress(library, "read_ascii_image") : NULL;
    if (symbol == NULL || argc != 2) {
        return 2;
    }
    read_ascii_image_fn read_image = (read_ascii_image_fn)(void (*)(void))symbol;
    double values[12] = {0};
    const int32_t status = read_image(argv[1], 1, 1, 1, 2, 2, values);
    printf("status %d, plane 1: %g %g %g %g\n", (int)status, values[4], values[5], values[6], values[7]);
    FreeLibrary(library);
    return status == ASCII_IMAGE_OK ? 0 : 1;
}
