// SPDX-License-Identifier: MIT
/*
 * quor_ascii_image_parallel - one ASCII image file read in parts, on many
 * threads or many machines, and a file larger than memory read block by
 * block.
 *
 * A library of its own beside quor_ascii_image, built from the reader's own
 * line reader, header test, field splitter and number conversion: every
 * call here gives exactly the status read_ascii_image() gives for the same
 * file and counts, and leaves every slot as it leaves it (the same bits
 * where it stores, untouched where it does not; nothing stored for the
 * lines after a failing line). quor_ascii_image.h describes the format and
 * the counts.
 *
 * THE STEPS
 *   A read in parts runs four steps; the first, third and fourth are cheap
 *   or thread-free, and the second and fourth may run on any thread or
 *   process, each part on its own:
 *     1. ascii_image_find_parts()   cuts the file into parts at line starts
 *                                   (the byte after a line feed);
 *     2. ascii_image_learn_part()   reads one part: its lines (a line cut at
 *                                   4095 bytes counts as two), its leading
 *                                   header lines, its first line that lacks
 *                                   a field, whether the input ends in it;
 *     3. ascii_image_join_parts()   joins what the parts learnt, in file
 *                                   order, into the outcome of the whole
 *                                   read and each part's share of it;
 *     4. ascii_image_convert_part() stores one part's data lines into the
 *                                   caller's planes.
 *   ascii_image_plan() runs steps 1 to 3 on threads of its own;
 *   read_ascii_image_parallel() runs all four. read_ascii_image_block() reads
 *   any run of data lines of a planned file into an array of its own, so
 *   that memory is bounded by the block, not by the file.
 *
 *   The parts are plain data (ascii_image_part): a host may copy them to
 *   other processes or machines that see the same file, and run steps 2
 *   and 4 there.
 *
 * THREADS AND MEMORY
 *   Only ascii_image_plan() and read_ascii_image_parallel() start threads,
 *   and both wait for every one before they return. A thread that cannot be
 *   started leaves its work to the others: the result is the same. The
 *   plan takes one ascii_image_part per part from the heap (in
 *   read_ascii_image_parallel()) or from the caller; each thread takes about
 *   40 KiB of its own stack for the line reader; nothing on the heap per
 *   line. Every function is safe to call from any number of threads at once.
 *
 * FILES
 *   Only a regular file can be read in parts: a pipe, a FIFO or a device is
 *   read once, front to back, and read_ascii_image_parallel() reads it as
 *   read_ascii_image() does; the steps return ASCII_IMAGE_NO_PARTS for it.
 *   Small files are read on one thread too. A file that changes between
 *   the steps or during them gives ASCII_IMAGE_FILE_CHANGED where a part
 *   finds other lines than it learnt, and never a store outside the planes.
 */
#ifndef QUOR_ASCII_IMAGE_PARALLEL_H
#define QUOR_ASCII_IMAGE_PARALLEL_H

#include <stdint.h>

#include "quor_ascii_image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Beside the codes of quor_ascii_image.h (and -5 to -7, those of
 * quor_ascii_image_sources.h), two of this library's own. */
/* A part found other lines than it learnt: the file changed (shrank, grew
 * or was rewritten) during the steps. Slots of the planes may hold values
 * of either version of the file; none outside them is written. */
#define ASCII_IMAGE_FILE_CHANGED (-8)
/* The file cannot be read in parts (it is no regular file), or the parts
 * given are no plan of it (none, or not learnt and joined). */
#define ASCII_IMAGE_NO_PARTS (-9)

/* One part of a file, the byte range [begin, end). Each step fills its
 * members; the other members are the earlier steps', for the later ones. */
typedef struct ascii_image_part {
    /* ascii_image_find_parts(): */
    int64_t begin; /* offset of the part's first byte: 0 or just after a line feed */
    int64_t end;   /* offset past its last byte; the next part's begin */
    /* ascii_image_learn_part(): */
    int64_t fields_per_line;               /* the sum of field counts it was learnt with */
    int64_t lines;                         /* its lines, up to the end of input */
    int64_t header_lines;                  /* its leading lines that hold '*' or '#' */
    int64_t first_short_line;              /* first line that lacks a field before its last, or -1 */
    int64_t first_short_line_after_header; /* the same, from line header_lines on, or -1 */
    /* ascii_image_join_parts(): */
    int64_t lines_before_data; /* its lines before its first data line that the read takes */
    int64_t first_data_line;   /* that line's index among the image's data lines */
    int64_t data_lines;        /* its data lines that the read takes (0: none) */
    /* ascii_image_learn_part(): */
    int32_t input_ends; /* 1: the input ends inside the part (a byte 0x1A) */
    int32_t changed;    /* 1: the file ended, or a read failed, before end */
    int32_t learnt;     /* 1 once ascii_image_learn_part() read it */
    /* ascii_image_join_parts(): */
    int32_t conversion_status; /* ASCII_IMAGE_MISSING_FIELD for the part whose last data line the read
                                  stops at, else ASCII_IMAGE_OK */
} ascii_image_part;

/* The outcome of the whole read, as read_ascii_image() would end it. */
typedef struct ascii_image_outcome {
    int32_t status;
    int32_t reserved; /* 0 */
    /* ASCII_IMAGE_MISSING_FIELD: the index of the data line that lacks a
     * field; ASCII_IMAGE_SHORT_FILE: the data lines the file holds (the
     * index of the line that was wanted); ASCII_IMAGE_OK: data_line_count,
     * or 0 when it is not positive; otherwise 0. */
    int64_t stop_line;
} ascii_image_outcome;

/* Step 1: cuts the regular file `path` into part_count parts of about equal
 * size, each starting at a line start (a line longer than a part leaves the
 * parts it covers empty). Fills parts[0 .. part_count - 1] (begin and end;
 * the other members are zeroed). Returns part_count, or
 * ASCII_IMAGE_OPEN_FAILED, or ASCII_IMAGE_NO_PARTS (no regular file,
 * part_count < 1 or parts NULL). */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_find_parts(const char *path, int32_t part_count,
                                                                             ascii_image_part *parts);

/* Step 2: reads the part's bytes and learns its lines for the given field
 * counts. Returns ASCII_IMAGE_OK or ASCII_IMAGE_OPEN_FAILED. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_learn_part(const char *path, int32_t field_count_1,
                                                                             int32_t field_count_2,
                                                                             int32_t field_count_3,
                                                                             ascii_image_part *part);

/* Step 3: joins the learnt parts, in file order, for the given extents:
 * fills each part's share and *outcome (may be NULL). Returns the status
 * read_ascii_image() returns for the file (ASCII_IMAGE_OK, NO_DATA_LINE,
 * SHORT_FILE or MISSING_FIELD), ASCII_IMAGE_FILE_CHANGED when a part saw
 * the file end before its end, or ASCII_IMAGE_NO_PARTS when a part was not
 * learnt or the parts were learnt with different field counts. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_join_parts(ascii_image_part *parts,
                                                                             int32_t part_count, int32_t extent_1,
                                                                             int32_t extent_2,
                                                                             ascii_image_outcome *outcome);

/* Step 4: stores the part's share of data lines into the planes of
 * `values`, laid out as read_ascii_image() lays them out for the same
 * extents (the ones given to ascii_image_join_parts()). Returns the part's
 * conversion_status, ASCII_IMAGE_FILE_CHANGED, or ASCII_IMAGE_OPEN_FAILED. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_convert_part(const char *path,
                                                                               const ascii_image_part *part,
                                                                               int32_t extent_1, int32_t extent_2,
                                                                               double *values);

/* Steps 1 to 3 on `threads` threads (0 or less: the processors this
 * process may use): fills parts[0 .. part_count - 1] and *outcome (may be
 * NULL). Returns the whole read's status as ascii_image_join_parts() does,
 * or ASCII_IMAGE_OPEN_FAILED, or ASCII_IMAGE_NO_PARTS. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_plan(
    const char *path, int32_t field_count_1, int32_t field_count_2, int32_t field_count_3, int32_t extent_1,
    int32_t extent_2, int32_t threads, ascii_image_part *parts, int32_t part_count, ascii_image_outcome *outcome);

/* read_ascii_image() on `threads` threads (0 or less: as many as help for
 * the file's size, at most the processors this process may use): the same
 * arguments, status and slots, plus ASCII_IMAGE_FILE_CHANGED. A file that
 * is no regular file, or too small for parts to pay, is read on the
 * calling thread. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_parallel(const char *path, int32_t field_count_1,
                                                                                int32_t field_count_2,
                                                                                int32_t field_count_3, int32_t extent_1,
                                                                                int32_t extent_2, double *values,
                                                                                int32_t threads);

/* Data lines first_line .. first_line + line_count - 1 of a planned file
 * (parts joined by ascii_image_join_parts() or ascii_image_plan()) into
 * `block`: line_count doubles per field, plane after plane, field j of data
 * line first_line + i in block[j * line_count + i]. The slots of lines the
 * whole read would not store keep the caller's values. Returns
 * ASCII_IMAGE_OK; or, when the block reaches past the lines the whole read
 * stores, the whole read's failure (ASCII_IMAGE_SHORT_FILE or
 * ASCII_IMAGE_MISSING_FIELD, the line that lacks a field stored up to the
 * gap); ASCII_IMAGE_FILE_CHANGED; ASCII_IMAGE_OPEN_FAILED; or
 * ASCII_IMAGE_NO_PARTS. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_block(const char *path,
                                                                             const ascii_image_part *parts,
                                                                             int32_t part_count, int64_t first_line,
                                                                             int32_t line_count, double *block);

#ifdef __cplusplus
}
#endif

#endif
