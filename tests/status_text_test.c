/* SPDX-License-Identifier: MIT */
/* The header's status helpers from C: ascii_image_status_name and
 * ascii_image_status_text for every status and for an unknown one. The C++
 * side is status_text_test.cpp; both include the header as hosts do. */
#include <stdio.h>
#include <string.h>

#include "quor_ascii_image.h"

static int failures = 0;

static void expect_name(int32_t status, const char *name) {
    if (strcmp(ascii_image_status_name(status), name) != 0) {
        fprintf(stderr, "status %d: name %s, expected %s\n", (int)status, ascii_image_status_name(status), name);
        ++failures;
    }
    const char *text = ascii_image_status_text(status);
    if (text == NULL || text[0] == '\0' || strchr(text, '\n') != NULL) {
        fprintf(stderr, "status %d: no one-line text\n", (int)status);
        ++failures;
    }
}

int main(void) {
    expect_name(ASCII_IMAGE_OK, "ASCII_IMAGE_OK");
    expect_name(ASCII_IMAGE_OPEN_FAILED, "ASCII_IMAGE_OPEN_FAILED");
    expect_name(ASCII_IMAGE_NO_DATA_LINE, "ASCII_IMAGE_NO_DATA_LINE");
    expect_name(ASCII_IMAGE_SHORT_FILE, "ASCII_IMAGE_SHORT_FILE");
    expect_name(ASCII_IMAGE_MISSING_FIELD, "ASCII_IMAGE_MISSING_FIELD");
    expect_name(1, "unknown status");
    expect_name(INT32_MIN, "unknown status");
    if (strcmp(ascii_image_status_text(ASCII_IMAGE_SHORT_FILE), "the file ended before the last data line") != 0) {
        fprintf(stderr, "ASCII_IMAGE_SHORT_FILE: %s\n", ascii_image_status_text(ASCII_IMAGE_SHORT_FILE));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
