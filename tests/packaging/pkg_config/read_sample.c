// SPDX-License-Identifier: MIT
/* Reads an ASCII image of three fields and 2 x 2 data lines, prints one row
 * per data line. Untouched slots keep their NaN. */
#include <math.h>
#include <stdio.h>

#include <quor_ascii_image.h>

enum { FIELDS = 1 + 1 + 1, LINES = 2 * 2 };

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    double values[FIELDS * LINES];
    for (int k = 0; k < FIELDS * LINES; ++k) {
        values[k] = NAN;
    }
    const int32_t status = read_ascii_image(argv[1], 1, 1, 1, 2, 2, values);
    if (status != ASCII_IMAGE_OK) {
        fprintf(stderr, "%s: read_ascii_image failed with status %d\n", argv[1], (int)status);
        return 1;
    }
    for (int line = 0; line < LINES; ++line) {
        for (int field = 0; field < FIELDS; ++field) { /* field j of line i is in plane j */
            printf(field == 0 ? "%.17g" : " %.17g", values[field * LINES + line]);
        }
        printf("\n");
    }
    return 0;
}
