// SPDX-License-Identifier: MIT
/*
 * ascii_image_host - what the science hosts (the Octave/MATLAB MEX
 * function, the R package, the GDL glue) share around read_ascii_image():
 * the counts of a read without counts, the bound on what a file can fill,
 * and the words of a failure. Each host compiles this file with its own
 * glue and links quor_ascii_image and quor_ascii_image_inspection; every
 * rule of the format comes from those libraries, these are words only.
 *
 * Lines are named one way in every message: "line N of the file", from 1,
 * and data lines from 1 as rows of the result are ("data line 2 of 3").
 */
#ifndef ASCII_IMAGE_HOST_H
#define ASCII_IMAGE_HOST_H

#include <stddef.h>
#include <stdint.h>

#include <quor_ascii_image.h>
#include <quor_ascii_image_inspection.h>

/* Enough for every message below with a path of 1024 bytes. */
#define ASCII_IMAGE_HOST_MESSAGE_SIZE 2048

/* Not a status of the library, nor the GDL glue's -100 (a wrong call): a
 * read without counts found none that read every number of the file, and
 * made no read. */
#define ASCII_IMAGE_HOST_REFUSED (-101)

/* The counts of struct ascii_image_inspection that every host shows under
 * the struct's own names: X(field) for each, in the struct's order. The
 * suggested counts and the blocking mistake each host names itself. */
// clang-format off
#define ASCII_IMAGE_HOST_LINE_COUNTS(X) \
    X(lines) \
    X(header_lines) \
    X(first_data_line) \
    X(data_lines) \
    X(trailing_lines) \
    X(fields_first) \
    X(fields_most_common) \
    X(fields_min) \
    X(fields_max) \
    X(fields_first_change_line) \
    X(fields) \
    X(fields_without_number)
#define ASCII_IMAGE_HOST_NUMBER_COUNTS(X) \
    X(numbers) \
    X(numbers_read) \
    X(numbers_left_out) \
    X(left_out_from_line)
// clang-format on

/* The name of an advice, as --inspect --json writes it ("reads_all", ...);
 * an advice this helper does not know is "no_counts", trusted for no read. */
const char *ascii_image_host_advice_name(int32_t advice);

/* The counts of a read of `path` without counts: the suggested fields per
 * line and the counted data lines, where the inspection says they read
 * every number as it is meant. Returns ASCII_IMAGE_OK with *fields and
 * *lines set, or the status of the refusal with its message: the read's
 * ASCII_IMAGE_OPEN_FAILED or ASCII_IMAGE_NO_DATA_LINE, or
 * ASCII_IMAGE_HOST_REFUSED with the line at fault and its fix. */
int32_t ascii_image_host_found_counts(const char *path, int32_t *fields, int32_t *lines, char *message, size_t size);

/* The status of a read with these counts, found without the array, where
 * `path` is a regular file too small to fill them (a line is at least one
 * byte, and so is every field of a data line but its last, which may be
 * missing); ASCII_IMAGE_OK where it might fill them, where it is no
 * regular file, or where arrays of at most 64 KiB are asked for, which
 * are cheap to give. A host allocates its array only on ASCII_IMAGE_OK. */
int32_t ascii_image_host_unfillable_status(const char *path, int32_t fields, int32_t lines);

/* The message of a read of `path` with these counts that returned
 * `status`: "PATH: STATUS_NAME: ", the status's meaning or, for a missing
 * line or field, where it is and what the inspection suggests instead.
 * A pipe's or a device's failure is not located: reading it again would
 * wait for a writer that has gone. */
void ascii_image_host_failure_message(const char *path, int32_t status, int32_t fields, int32_t lines, char *message,
                                      size_t size);

#endif /* ASCII_IMAGE_HOST_H */
