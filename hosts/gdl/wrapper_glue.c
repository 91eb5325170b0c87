// SPDX-License-Identifier: MIT
/*
 * The routines that read_ascii_image.pro and inspect_ascii_image.pro call
 * through CALL_EXTERNAL, built into read_ascii_image_glue.so beside
 * read_ascii_image_glue. Each takes its arguments as the wrapper made them,
 * after checking and converting every one: a path (STRING by value), LONGs
 * by value, and arrays by reference of the type and size each names;
 * message is a BYTE array of ASCII_IMAGE_HOST_MESSAGE_SIZE, which gets the
 * words of a failure.
 */
#include <stdint.h>
#include <string.h>

#include <quor_ascii_image.h>
#include <quor_ascii_image_inspection.h>

#include "ascii_image_host.h"

/* Not one of the library's statuses: the call did not pass its arguments. */
enum { WRONG_ARGUMENT_COUNT = -100 };

/* status = (path, fields, lines, find, counts LONG[2], message): the
 * counts of the read, found by the inspection where find is 1; status 0
 * where the wrapper is to allocate values[counts[1], counts[0]] and call
 * quor_read_glue, else the failure's status and message. */
int32_t quor_counts_glue(int argc, void *argv[]) {
    if (argc != 6) {
        return WRONG_ARGUMENT_COUNT;
    }
    const char *path = (const char *)argv[0];
    int32_t *counts = (int32_t *)argv[4];
    char *message = (char *)argv[5];
    message[0] = '\0';
    counts[0] = (int32_t)(intptr_t)argv[1];
    counts[1] = (int32_t)(intptr_t)argv[2];
    int32_t status = ASCII_IMAGE_OK;
    if ((int32_t)(intptr_t)argv[3] == 1) {
        status = ascii_image_host_found_counts(path, &counts[0], &counts[1], message, ASCII_IMAGE_HOST_MESSAGE_SIZE);
    }
    if (status == ASCII_IMAGE_OK) {
        status = ascii_image_host_unfillable_status(path, counts[0], counts[1]);
        if (status != ASCII_IMAGE_OK) {
            ascii_image_host_failure_message(path, status, counts[0], counts[1], message,
                                             ASCII_IMAGE_HOST_MESSAGE_SIZE);
        }
    }
    return status;
}

/* status = (path, fields, lines, values DOUBLE[lines, fields], message). */
int32_t quor_read_glue(int argc, void *argv[]) {
    if (argc != 5) {
        return WRONG_ARGUMENT_COUNT;
    }
    const char *path = (const char *)argv[0];
    const int32_t fields = (int32_t)(intptr_t)argv[1];
    const int32_t lines = (int32_t)(intptr_t)argv[2];
    char *message = (char *)argv[4];
    message[0] = '\0';
    const int32_t status = read_ascii_image(path, fields, 0, 0, lines, 1, (double *)argv[3]);
    if (status != ASCII_IMAGE_OK) {
        ascii_image_host_failure_message(path, status, fields, lines, message, ASCII_IMAGE_HOST_MESSAGE_SIZE);
    }
    return status;
}

/* The inspection's counts in this order, as LONG64. */
#define INSPECTION_COUNTS(X)                                                                                           \
    ASCII_IMAGE_HOST_LINE_COUNTS(X)                                                                                    \
    X(blocking_line) X(suggested_fields_per_line) X(suggested_data_line_count) ASCII_IMAGE_HOST_NUMBER_COUNTS(X)
#define INSPECTION_COUNT(field) (int64_t) info.field,

/* status = (path, counts LONG64[19], codes LONG[3], mistakes LONG64[16, 3]):
 * codes are the advice, the blocking kind and the number of mistakes;
 * mistakes[k, *] the kind, first line and lines of mistake k. status 0,
 * or ASCII_IMAGE_OPEN_FAILED. */
int32_t quor_inspect_glue(int argc, void *argv[]) {
    if (argc != 4) {
        return WRONG_ARGUMENT_COUNT;
    }
    struct ascii_image_inspection info;
    memset(&info, 0, sizeof info);
    info.struct_size = (uint32_t)sizeof info;
    if (inspect_ascii_image((const char *)argv[0], &info) != ASCII_IMAGE_INSPECTION_OK) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    const int64_t counts[] = {INSPECTION_COUNTS(INSPECTION_COUNT)};
    memcpy(argv[1], counts, sizeof counts);
    const uint32_t listed = info.mistake_count < ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY
                                ? info.mistake_count
                                : ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY;
    int32_t *codes = (int32_t *)argv[2];
    codes[0] = info.advice;
    codes[1] = info.blocking_kind;
    codes[2] = (int32_t)listed;
    int64_t *mistakes = (int64_t *)argv[3];
    for (uint32_t k = 0; k < listed; ++k) { /* column by column: mistakes[k, j] is j * 16 + k */
        mistakes[k] = info.mistakes[k].kind;
        mistakes[ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY + k] = (int64_t)info.mistakes[k].first_line;
        mistakes[2 * ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY + k] = (int64_t)info.mistakes[k].lines;
    }
    return ASCII_IMAGE_OK;
}

/* length = (which, code, text BYTE[ASCII_IMAGE_HOST_MESSAGE_SIZE]): the
 * words of an advice (which 0) or of a kind of mistake: its name (1), its
 * explanation (2) or its fix (3). */
int32_t quor_words_glue(int argc, void *argv[]) {
    if (argc != 3) {
        return WRONG_ARGUMENT_COUNT;
    }
    const int32_t code = (int32_t)(intptr_t)argv[1];
    const char *words = "";
    switch ((int32_t)(intptr_t)argv[0]) {
    case 0:
        words = ascii_image_host_advice_name(code);
        break;
    case 1:
        words = ascii_image_mistake_name(code);
        break;
    case 2:
        words = ascii_image_mistake_explanation(code);
        break;
    case 3:
        words = ascii_image_mistake_fix(code);
        break;
    default:
        break;
    }
    size_t length = strlen(words);
    if (length >= ASCII_IMAGE_HOST_MESSAGE_SIZE) {
        length = ASCII_IMAGE_HOST_MESSAGE_SIZE - 1;
    }
    memcpy(argv[2], words, length);
    ((char *)argv[2])[length] = '\0';
    return (int32_t)length;
}
