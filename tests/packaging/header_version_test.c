// SPDX-License-Identifier: MIT
/* The public header's version macros must name the version of the build
 * (the project's version, given as EXPECTED_VERSION_*), and the combined
 * number must be built from them. */
#include <stdio.h>

#include "quor_ascii_image.h"

int main(void) {
    const long header[4] = {QUOR_ASCII_IMAGE_VERSION_MAJOR, QUOR_ASCII_IMAGE_VERSION_MINOR,
                            QUOR_ASCII_IMAGE_VERSION_PATCH, QUOR_ASCII_IMAGE_VERSION};
    const long project[4] = {EXPECTED_VERSION_MAJOR, EXPECTED_VERSION_MINOR, EXPECTED_VERSION_PATCH,
                             EXPECTED_VERSION_MAJOR * 10000L + EXPECTED_VERSION_MINOR * 100L + EXPECTED_VERSION_PATCH};
    const char *names[4] = {"MAJOR", "MINOR", "PATCH", "combined"};
    int failures = 0;
    for (int k = 0; k < 4; ++k) {
        if (header[k] != project[k]) {
            fprintf(stderr, "include/quor_ascii_image.h: %s version is %ld, the project's is %ld\n", names[k],
                    header[k], project[k]);
            ++failures;
        }
    }
    /* Two decimal digits each, or the combined number is ambiguous. */
    if (EXPECTED_VERSION_MINOR > 99 || EXPECTED_VERSION_PATCH > 99) {
        fprintf(stderr, "minor and patch versions must stay below 100 for QUOR_ASCII_IMAGE_VERSION\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
