// SPDX-License-Identifier: MIT
/* Loads the library by its file name at run time, as plug-in hosts do, and
 * reads an ASCII image of three fields and 2 x 2 data lines. The header is
 * needed only for the status names. */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <quor_ascii_image.h>

typedef int32_t (*read_ascii_image_fn)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t, double *);

enum { FIELDS = 1 + 1 + 1, LINES = 2 * 2 };

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    void *library = dlopen("libquor_ascii_image.so.1", RTLD_NOW | RTLD_LOCAL);
    void *symbol = library != NULL ? dlsym(library, "read_ascii_image") : NULL;
    if (symbol == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    read_ascii_image_fn read_image;
    memcpy(&read_image, &symbol, sizeof read_image); /* ISO C has no cast from object to function pointer */

    double values[FIELDS * LINES];
    for (int k = 0; k < FIELDS * LINES; ++k) {
        values[k] = NAN;
    }
    const int32_t status = read_image(argv[1], 1, 1, 1, 2, 2, values);
    if (status != ASCII_IMAGE_OK) {
        fprintf(stderr, "%s: read_ascii_image failed with status %d\n", argv[1], (int)status);
        return 1;
    }
    for (int line = 0; line < LINES; ++line) {
        for (int field = 0; field < FIELDS; ++field) {
            printf(field == 0 ? "%.17g" : " %.17g", values[field * LINES + line]);
        }
        printf("\n");
    }
    dlclose(library);
    return 0;
}
