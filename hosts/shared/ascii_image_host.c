// SPDX-License-Identifier: MIT
/* The science hosts' shared words and checks around read_ascii_image();
 * ascii_image_host.h describes them. */
#include "ascii_image_host.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
// The 64-bit variant keeps st_size whole for files beyond 2 GiB; the bound in
// ascii_image_host_unfillable_status compares against it.
typedef struct _stat64 file_status;
#define status_of_file _stat64
// The mode also carries permission bits, so the type bits are masked out before the comparison.
#define is_regular_file(mode) (((mode)&_S_IFMT) == _S_IFREG)
#define is_folder(mode) (((mode)&_S_IFMT) == _S_IFDIR)
#else
typedef struct stat file_status;
#define status_of_file stat
#define is_regular_file(mode) S_ISREG(mode)
#define is_folder(mode) S_ISDIR(mode)
#endif

/* Arrays of up to this many doubles (64 KiB) are given whatever the file
 * can fill: a small failed read still shows what it wrote. */
#define ALWAYS_GIVEN_SLOTS 8192

// NO_FILE stands for any path whose status cannot be had, STREAM for whatever is neither a regular
// file nor a folder, such as a pipe or a device.
enum file_kind { NO_FILE, REGULAR_FILE, FOLDER, STREAM };

// Asks for the status only and never opens the path, so a pipe loses no data and the call does not
// wait for a writer. *size is set only when the status is found; callers start it at 0.
static enum file_kind kind_of(const char *path, int64_t *size) {
    file_status status;
    if (status_of_file(path, &status) != 0) {
        return NO_FILE;
    }
    *size = (int64_t)status.st_size;
    if (is_regular_file(status.st_mode)) {
        return REGULAR_FILE;
    }
    return is_folder(status.st_mode) ? FOLDER : STREAM;
}

/* Appends to the message, cut to its size and always terminated. */
static void append(char *message, size_t size, const char *format, ...) {
    // The message must already be terminated, so callers write its start with snprintf, or clear
    // it, before the first append.
    const size_t used = strlen(message);
    // Stops when only the terminator fits: with size 2048, a message of 2047 characters is full.
    // It also keeps size - used below from wrapping.
    if (used + 1 >= size) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message + used, size - used, format, arguments);
    va_end(arguments);
}

// Zero takes the plural too: "0 data lines", "1 data line".
static const char *plural(uint64_t count) { return count == 1 ? "" : "s"; }

const char *ascii_image_host_advice_name(int32_t advice) {
    switch (advice) {
    case ASCII_IMAGE_ADVICE_NOTHING_TO_READ:
        return "nothing_to_read";
    case ASCII_IMAGE_ADVICE_READS_ALL:
        return "reads_all";
    case ASCII_IMAGE_ADVICE_READS_PART:
        return "reads_part";
    default:
        return "no_counts";
    }
}

// Returns nonzero on success; callers read info only then. struct_size has to be set after the
// memset, which would clear it.
static int inspect(const char *path, struct ascii_image_inspection *info) {
    memset(info, 0, sizeof *info);
    info->struct_size = (uint32_t)sizeof *info;
    return inspect_ascii_image(path, info) == ASCII_IMAGE_INSPECTION_OK;
}

/* What the suggested counts read: "F fields from D data lines, which ...". */
static void append_suggestion(char *message, size_t size, const struct ascii_image_inspection *info) {
    append(message, size, "%llu field%s from %llu data line%s", (unsigned long long)info->suggested_fields_per_line,
           plural(info->suggested_fields_per_line), (unsigned long long)info->suggested_data_line_count,
           plural(info->suggested_data_line_count));
    // Six numbers in two lines of three give "3 fields from 2 data lines, which read all 6
    // numbers".
    if (info->advice == ASCII_IMAGE_ADVICE_READS_ALL) {
        append(message, size, ", which read all %llu numbers", (unsigned long long)info->numbers);
    } else if (info->numbers_left_out) {
        append(message, size, ", which leave out %llu of %llu numbers, from line %llu of the file on",
               (unsigned long long)info->numbers_left_out, (unsigned long long)info->numbers,
               (unsigned long long)info->left_out_from_line);
    } else {
        // Reached when no number is left out and the advice still is not that the counts read all.
        append(message, size, ", which are doubtful");
    }
}

/* Why no counts read every number: the line at fault, what it does, its
 * fix. */
static void append_obstacle(char *message, size_t size, const struct ascii_image_inspection *info) {
    if (info->advice == ASCII_IMAGE_ADVICE_NOTHING_TO_READ) {
        append(message, size, "no data line holds a number (%llu data line%s after %llu header line%s)",
               (unsigned long long)info->trailing_lines, plural(info->trailing_lines),
               (unsigned long long)info->header_lines, plural(info->header_lines));
    } else if (info->blocking_kind) {
        // blocking_kind 0 means that no mistake is named, so the line and its fix are quoted only
        // for a nonzero kind.
        append(message, size, "line %llu of the file: %s. Fix: %s", (unsigned long long)info->blocking_line,
               ascii_image_mistake_explanation(info->blocking_kind), ascii_image_mistake_fix(info->blocking_kind));
    } else {
        append(message, size, "no counts read every number");
    }
}

// *fields and *lines are written only on ASCII_IMAGE_OK; on a refusal they keep the caller's
// values.
int32_t ascii_image_host_found_counts(const char *path, int32_t *fields, int32_t *lines, char *message, size_t size) {
    // On success the message stays empty, by which the R glue knows that a later failure still
    // needs its words.
    message[0] = '\0';
    int64_t file_size = 0;
    const enum file_kind kind = kind_of(path, &file_size);
    // Tested before the inspection, which would read the stream and leave nothing for the read
    // itself.
    if (kind == STREAM) {
        snprintf(message, size,
                 "%s is not a regular file: its counts cannot be found without consuming it; give the counts", path);
        return ASCII_IMAGE_HOST_REFUSED;
    }
    struct ascii_image_inspection info;
    if (kind != REGULAR_FILE || !inspect(path, &info)) {
        // The counts 0, 0 are placeholders: a message for this status does not use them.
        ascii_image_host_failure_message(path, ASCII_IMAGE_OPEN_FAILED, 0, 0, message, size);
        return ASCII_IMAGE_OPEN_FAILED;
    }
    // Lines count from 1, so 0 means that there is no data line.
    if (!info.first_data_line) {
        ascii_image_host_failure_message(path, ASCII_IMAGE_NO_DATA_LINE, 0, 0, message, size);
        return ASCII_IMAGE_NO_DATA_LINE;
    }
    // Both counts are checked against INT32_MAX before they are narrowed; larger ones fall through
    // to the refusal.
    if (info.advice == ASCII_IMAGE_ADVICE_READS_ALL && info.suggested_fields_per_line <= INT32_MAX &&
        info.data_lines <= INT32_MAX) {
        *fields = (int32_t)info.suggested_fields_per_line;
        *lines = (int32_t)info.data_lines;
        return ASCII_IMAGE_OK;
    }
    snprintf(message, size, "reading %s without counts: ", path);
    append_obstacle(message, size, &info);
    if (info.suggested_fields_per_line) {
        append(message, size, " (the suggested counts, ");
        append_suggestion(message, size, &info);
        append(message, size, "); give the counts to read them all the same");
    } else if (info.advice != ASCII_IMAGE_ADVICE_NOTHING_TO_READ) {
        // With nothing to read, append_obstacle has already said that no data line holds a number.
        append(message, size, " (no counts are suggested)");
    }
    return ASCII_IMAGE_HOST_REFUSED;
}

int32_t ascii_image_host_unfillable_status(const char *path, int32_t fields, int32_t lines) {
    int64_t file_size = 0;
    // The product is taken in 64 bits, where two int32_t counts cannot overflow. The file's status
    // is asked for last, only when the array would be large.
    if (fields <= 0 || lines <= 0 || (int64_t)fields * lines <= ALWAYS_GIVEN_SLOTS ||
        kind_of(path, &file_size) != REGULAR_FILE) {
        return ASCII_IMAGE_OK;
    }
    // The + 1 allows for a last line without a line feed. For 100 fields and 1000 lines, 99 * 1000
    // = 99000 bytes are the least; a file of 50000 bytes goes on to be located.
    if (lines <= file_size + 1 && (int64_t)(fields - 1) * lines <= file_size) {
        return ASCII_IMAGE_OK;
    }
    struct ascii_image_failure failure;
    memset(&failure, 0, sizeof failure);
    failure.struct_size = (uint32_t)sizeof failure;
    // The size shows only that the counts cannot be met; the walk through the file finds which
    // failure comes first, and so the status a read would return.
    if (locate_ascii_image_failure(path, fields, lines, &failure) != ASCII_IMAGE_INSPECTION_OK) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    return failure.status; /* ASCII_IMAGE_OK where the file has grown since */
}

/* Where the read failed, in the file's lines. */
static void append_located(char *message, size_t size, const struct ascii_image_failure *failure, int32_t fields,
                           int32_t lines) {
    if (failure->status == ASCII_IMAGE_MISSING_FIELD) {
        // data_line counts from 0, hence the + 1 for the reader.
        append(message, size,
               "line %llu of the file (data line %llu of %ld) has %llu field%s; a read of %ld fields needs %llu, "
               "as only the last may be missing",
               (unsigned long long)failure->line, (unsigned long long)failure->data_line + 1, (long)lines,
               (unsigned long long)failure->fields, plural(failure->fields), (long)fields,
               (unsigned long long)failure->fields_needed);
        return;
    }
    const uint64_t header_lines = failure->line - 1 - failure->data_line;
    append(message, size,
           "the file has %llu data line%s after %llu header line%s, %ld were asked for: it ends before "
           "line %llu of the file",
           (unsigned long long)failure->data_line, plural(failure->data_line), (unsigned long long)header_lines,
           plural(header_lines), (long)lines, (unsigned long long)failure->line);
}

void ascii_image_host_failure_message(const char *path, int32_t status, int32_t fields, int32_t lines, char *message,
                                      size_t size) {
    snprintf(message, size, "%s: %s: ", path, ascii_image_status_name(status));
    int64_t file_size = 0;
    struct ascii_image_failure failure;
    memset(&failure, 0, sizeof failure);
    failure.struct_size = (uint32_t)sizeof failure;
    // The tests run in this order so that other statuses leave the file alone and a stream is
    // never opened again.
    const int located = (status == ASCII_IMAGE_SHORT_FILE || status == ASCII_IMAGE_MISSING_FIELD) &&
                        kind_of(path, &file_size) == REGULAR_FILE &&
                        locate_ascii_image_failure(path, fields, lines, &failure) == ASCII_IMAGE_INSPECTION_OK &&
                        failure.status == status; /* else the file changed since */
    if (!located) {
        append(message, size, "%s", ascii_image_status_text(status));
        return;
    }
    append_located(message, size, &failure, fields, lines);
    struct ascii_image_inspection info;
    // The message already says where the read failed, so it stands without a suggestion when the
    // inspection fails.
    if (!inspect(path, &info)) {
        return;
    }
    if (info.suggested_fields_per_line) {
        append(message, size, "; the inspection suggests ");
        append_suggestion(message, size, &info);
    } else {
        append(message, size, "; the inspection suggests no counts: ");
        append_obstacle(message, size, &info);
    }
}
