// SPDX-License-Identifier: MIT
/*
 * quor_ascii_image_inspection - what an ASCII image file holds, and the
 * counts that read every number of it.
 *
 * A library of its own beside quor_ascii_image, built from the reader's own
 * line reader, header test, field splitter and number conversion: it sees a
 * file exactly as read_ascii_image() reads it (quor_ascii_image.h describes
 * the format). The tool's --inspect, the Python package's inspect() and any
 * host call it, so every one of them gives the same counts and the same
 * likely mistakes in the same words.
 *
 * Six functions with C linkage, the module's only exports:
 *   inspect_ascii_image()            the whole file, once: counts, fields
 *                                    per line, likely mistakes, advice
 *   locate_ascii_image_failure()     where a read with given counts fails
 *   fix_ascii_image()                a corrected copy of the file, handed
 *                                    to the caller's writer
 *   ascii_image_mistake_name()       the name of a kind of mistake
 *   ascii_image_mistake_explanation()  what it does to a read, and
 *   ascii_image_mistake_fix()        what to change in the file
 * They keep no state, start no threads, write nothing but the caller's
 * struct and are safe to call from any number of threads at once. A call
 * takes less than 32 KiB of the calling thread's stack and one block of
 * heap (about 256 KiB for inspect_ascii_image(), 40 KiB for
 * locate_ascii_image_failure()), taken at its start and freed before it
 * returns; nothing on the heap per line.
 *
 * The file is read, front to back, with the reader's own file layer: never
 * mapped, so a file that shrinks or is truncated while it is inspected only
 * ends the input sooner. A regular file is read to its end. A pipe, a FIFO
 * or a device is read up to ASCII_IMAGE_INSPECTION_INPUT_LIMIT bytes: where
 * its input goes on past that, the inspection stops there and reports the
 * mistake ASCII_IMAGE_MISTAKE_INPUT_LIMIT and no suggested counts. A file
 * whose first bytes are those of a compressed or binary format (or mostly
 * no text) is named ASCII_IMAGE_MISTAKE_NOT_TEXT at once, alone, with every
 * count 0 and no counts (so /dev/zero ends at once). It blocks as a read
 * blocks (a FIFO without writer, a terminal waiting for input).
 *
 * LINES
 *   Lines are numbered from 1 in the order the reader reads them: a line
 *   longer than 4095 bytes is two or more lines, and nothing after a byte
 *   0x1A is a line. A line number 0 means "none". Data lines are the lines
 *   from the first one without '*' or '#' up to the last one with a field
 *   that holds a number (the "counted data lines"); the lines after them
 *   are trailing lines. docs/inspect.md defines every count below.
 *
 * NUMBERS
 *   The numbers of the data lines are counted as a person reading the file
 *   sees them, not only as the reader sees them: the text of each data line
 *   is split at the delimiters " ,;:" and also at tabs, a byte-order mark
 *   before the first line is no part of it, and every piece that starts
 *   with a number (after white space of its own, by the reader's own
 *   conversion) is one number. An unmarked header's numbers count too. A read "reads every number" when it
 *   stores each of them in its slot: the numbers of data line i in planes
 *   0, 1, 2, ... of line i.
 *
 * VERSIONS
 *   The result struct grows only at its end. The caller sets struct_size to
 *   the size of the struct it was compiled with; the library fills that
 *   many bytes (those it knows; any more it zeroes) and tells in struct_size
 *   how many it filled. Kinds of mistakes may be added: a caller shows the
 *   words of a kind it does not know by the three text functions.
 */
#ifndef QUOR_ASCII_IMAGE_INSPECTION_H
#define QUOR_ASCII_IMAGE_INSPECTION_H

#include <stddef.h>
#include <stdint.h>

#include "quor_ascii_image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status of inspect_ascii_image() and locate_ascii_image_failure(). */
#define ASCII_IMAGE_INSPECTION_OK 0
/* The file cannot be opened for reading, as for read_ascii_image()'s
 * ASCII_IMAGE_OPEN_FAILED: path NULL or empty, no such file, a directory,
 * no permission. */
#define ASCII_IMAGE_INSPECTION_OPEN_FAILED (-1)
/* result is NULL, or its struct_size is below the size of the first
 * version of the struct: nothing is written. */
#define ASCII_IMAGE_INSPECTION_BAD_STRUCT (-2)
/* fix_ascii_image(): the caller's writer returned nonzero. */
#define ASCII_IMAGE_INSPECTION_WRITE_FAILED (-3)
/* fix_ascii_image(): the file is no regular file (it is read twice), is no
 * text (ASCII_IMAGE_MISTAKE_NOT_TEXT), or changed between the two reads:
 * nothing is written. */
#define ASCII_IMAGE_INSPECTION_NOT_FIXABLE (-4)

/* The most bytes read from a pipe, FIFO or device (2^28, 256 MiB). */
#define ASCII_IMAGE_INSPECTION_INPUT_LIMIT 268435456

/* Kinds of likely mistakes. Each is found at most once per file, as its
 * first line and its number of lines. The numbers stay as they are. */
#define ASCII_IMAGE_MISTAKE_TAB 1                  /* a tab inside a field of a data line */
#define ASCII_IMAGE_MISTAKE_DECIMAL_COMMA 2        /* "1,5 2,5": commas written as decimal points */
#define ASCII_IMAGE_MISTAKE_UNMARKED_HEADER 3      /* leading data lines unlike the data that follows */
#define ASCII_IMAGE_MISTAKE_CARRIAGE_RETURN 4      /* a carriage return not before a line feed */
#define ASCII_IMAGE_MISTAKE_END_OF_FILE_BYTE 5     /* a byte 0x1A ends the input early */
#define ASCII_IMAGE_MISTAKE_ZERO_BYTE 6            /* a zero byte hides the rest of its line */
#define ASCII_IMAGE_MISTAKE_CUT_LINE 7             /* a line longer than 4095 bytes */
#define ASCII_IMAGE_MISTAKE_TRAILING_LINES 8       /* lines without a number after the data */
#define ASCII_IMAGE_MISTAKE_BYTE_ORDER_MARK 9      /* a UTF-8 byte-order mark before the first data line */
#define ASCII_IMAGE_MISTAKE_LINE_WITHOUT_NUMBER 10 /* a blank or text line among the data lines */
#define ASCII_IMAGE_MISTAKE_FEW_FIELDS 11          /* a data line with too few fields for the others' numbers */
#define ASCII_IMAGE_MISTAKE_INPUT_LIMIT 12         /* a pipe or device went on past the input limit */
#define ASCII_IMAGE_MISTAKE_EMPTY_CELL 13          /* "5,6,,8": a cell with no number, which no field is */
#define ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER 14   /* "19-Sep-03", "0xff", "1.5D3": a read takes the leading number */
#define ASCII_IMAGE_MISTAKE_NOT_TEXT 15            /* a compressed or binary file: nothing else is listed */

/* The most mistakes one inspection lists (one per kind, with room). */
#define ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY 16

/* What the suggested counts do. */
/* No data line holds a number: nothing to read, no counts suggested, no
 * blocking mistake. */
#define ASCII_IMAGE_ADVICE_NOTHING_TO_READ 0
/* The suggested counts read every number of the data lines, each into the
 * plane of its cell, and no likely mistake is listed but trailing lines: a
 * read with them is the file's whole content. */
#define ASCII_IMAGE_ADVICE_READS_ALL 1
/* No counts read the file right; blocking_kind and blocking_line name the
 * mistake and the first line that prevent it, and the fix of that kind says
 * what to change in the file. The suggested counts read what can be read:
 * they leave out numbers_left_out numbers, the first of them on line
 * left_out_from_line (0 and 0 when they leave out none but are doubtful,
 * e.g. they read an unmarked header as data line 0). */
#define ASCII_IMAGE_ADVICE_READS_PART 2
/* No counts read the file right, as for READS_PART, and none are
 * suggested: any read would be wrong (decimal commas), the file holds more
 * data lines than one call can read (above INT32_MAX), or the input limit
 * was reached. */
#define ASCII_IMAGE_ADVICE_NO_COUNTS 3

/* One likely mistake: its kind, the first line where it occurs and the
 * number of lines where it occurs. */
struct ascii_image_mistake {
    int32_t kind;
    uint32_t reserved; /* 0 */
    uint64_t first_line;
    uint64_t lines;
};

struct ascii_image_inspection {
    /* In: sizeof(struct ascii_image_inspection) as the caller knows it.
     * Out: the number of bytes the library filled. */
    uint32_t struct_size;
    uint32_t reserved; /* 0 */

    uint64_t lines;           /* every line, up to the end of input */
    uint64_t header_lines;    /* the lines before the first data line */
    uint64_t first_data_line; /* 0: none (empty file, or header lines only) */
    uint64_t data_lines;      /* the counted data lines */
    uint64_t trailing_lines;  /* the data lines after them; lines = sum of the three */

    /* Fields per line of the counted data lines (all 0 when data_lines is
     * 0): the first one's, the most common (of two as common, the larger),
     * the fewest, the most, and the first line whose count differs from
     * the first one's (0: none). */
    uint64_t fields_first;
    uint64_t fields_most_common;
    uint64_t fields_min;
    uint64_t fields_max;
    uint64_t fields_first_change_line;

    uint64_t fields;                /* all fields of the counted data lines */
    uint64_t fields_without_number; /* of those, the ones that hold no number */

    /* The likely mistakes, in line order (by first_line; of two on the
     * same line, by kind). */
    uint32_t mistake_count;
    uint32_t reserved_2; /* 0 */
    struct ascii_image_mistake mistakes[ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY];

    /* The advice: one of ASCII_IMAGE_ADVICE_*. */
    int32_t advice;
    /* For READS_PART and NO_COUNTS: the mistake that prevents a whole read
     * (one of the listed ones) and the line where it does; else 0 and 0. */
    int32_t blocking_kind;
    uint64_t blocking_line;
    /* The counts to pass (fields_per_line as field_count_1, data_line_count
     * as extent_1, the others 0 and 1); both 0 when none are suggested.
     * data_line_count is data_lines, or fewer for READS_PART. */
    uint64_t suggested_fields_per_line;
    uint64_t suggested_data_line_count;
    uint64_t numbers;            /* the numbers of the data lines (NUMBERS above) */
    uint64_t numbers_read;       /* of those, the ones a read with the suggested counts stores */
    uint64_t numbers_left_out;   /* numbers - numbers_read */
    uint64_t left_out_from_line; /* the line of the first number left out; 0: none */

    /* Added in version 4 of the definitions (docs/inspect.md): where the
     * only obstacles are lines that fix_ascii_image() removes or marks
     * (lines without a number among the data, an unmarked header), the
     * counts that read every number of the fixed copy; else 0 and 0. */
    uint64_t fixed_fields_per_line;
    uint64_t fixed_data_line_count;
};

/* The size of the first version of the struct: the least struct_size (a
 * caller of that version gets those members, the later ones not). */
#define ASCII_IMAGE_INSPECTION_STRUCT_SIZE_1 ((uint32_t)offsetof(struct ascii_image_inspection, fixed_fields_per_line))

/* Inspects the file `path` (opened as read_ascii_image() opens it) and fills
 * *result. Set result->struct_size first. Returns ASCII_IMAGE_INSPECTION_OK
 * whenever the file could be opened, whatever it holds. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image(const char *path,
                                                                          struct ascii_image_inspection *result);

/* Where a read with these counts stops. */
struct ascii_image_failure {
    /* In: sizeof(struct ascii_image_failure) as the caller knows it. Out:
     * the number of bytes filled. */
    uint32_t struct_size;
    /* The status read_ascii_image() returns with these counts. */
    int32_t status;
    /* For ASCII_IMAGE_SHORT_FILE and ASCII_IMAGE_MISSING_FIELD: the data
     * line (from 0) that is missing or lacks a field, and its line of the
     * file (from 1; for SHORT_FILE, the line that would follow the last).
     * For MISSING_FIELD, the fields a read takes from it (a lone line feed
     * after a trailing delimiter, or of a blank line, included) and the
     * fields needed (fields_per_line - 1). Otherwise all 0. */
    uint64_t data_line;
    uint64_t line;
    uint64_t fields;
    uint64_t fields_needed;
};

/* Finds what read_ascii_image() returns for `path` with fields_per_line and
 * data_line_count (the sum and the product of the counts, exact, in 64
 * bits), and where it fails, without converting any number. Returns
 * ASCII_IMAGE_INSPECTION_OK when the file could be opened (the read's
 * status is in failure->status), ASCII_IMAGE_INSPECTION_OPEN_FAILED when it
 * could not, ASCII_IMAGE_INSPECTION_BAD_STRUCT for a NULL or too small
 * struct. Reads no further than the read would. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure(const char *path,
                                                                                 int64_t fields_per_line,
                                                                                 int64_t data_line_count,
                                                                                 struct ascii_image_failure *failure);

/* Receives the corrected file, piece by piece, in order: returns 0 to go
 * on, anything else to stop the fix (ASCII_IMAGE_INSPECTION_WRITE_FAILED). */
typedef int32_t(QUOR_ASCII_IMAGE_CALL *ascii_image_write_function)(void *context, const char *bytes, uint64_t length);

/* What fix_ascii_image() changed, and what it could not. */
struct ascii_image_fix {
    /* In: sizeof(struct ascii_image_fix) as the caller knows it. Out: the
     * number of bytes filled. */
    uint32_t struct_size;
    uint32_t reserved; /* 0 */
    uint64_t lines_written;
    uint64_t lines_removed;           /* blank and text lines among the data lines */
    uint64_t header_lines_marked;     /* an unmarked header, each line given '#' */
    uint64_t empty_cells_filled;      /* each written as nan */
    uint64_t tabs_replaced;           /* each by a space */
    uint64_t decimal_commas_replaced; /* each by a point (only where the inspection found them) */
    uint64_t byte_order_mark_dropped; /* 1 or 0 */
    /* Left as they are: text after a number (ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER)
     * is the file's to mend. Its first line in the file read (0: none) and
     * its lines. */
    uint64_t text_after_number_line;
    uint64_t text_after_number_lines;
};

/* Writes a corrected copy of the file `path` through `write`: the lines the
 * inspection finds among the data without a number removed, an unmarked
 * header marked with '#', tabs written as spaces (in a file whose tabs
 * split cells, each tab a cell's end, so that empty cells between tabs
 * stay cells), a byte-order mark dropped, empty cells written as nan (a
 * field that holds no number: its slot keeps the caller's NaN), decimal
 * commas as points where the inspection found them, every line ended by a
 * line feed. Header lines and lines after the data are copied as they are.
 * Reads the file twice (inspection, then the copy), so it must be a
 * regular file; the copy's counts are the inspection's of the copy.
 * Returns ASCII_IMAGE_INSPECTION_OK, OPEN_FAILED, BAD_STRUCT (fix NULL or
 * too small), WRITE_FAILED or NOT_FIXABLE. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL fix_ascii_image(const char *path,
                                                                      ascii_image_write_function write, void *context,
                                                                      struct ascii_image_fix *fix);

/* Static text, never NULL; "" for a kind not known to this library.
 * Name: the kind as a word of lower case letters and underscores, the key
 * of `--inspect --json` ("tab", "decimal_comma", ...).
 * Explanation: one sentence, what the mistake does to a read.
 * Fix: one sentence, what to change in the file. */
QUOR_ASCII_IMAGE_EXPORT const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_name(int32_t kind);
QUOR_ASCII_IMAGE_EXPORT const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_explanation(int32_t kind);
QUOR_ASCII_IMAGE_EXPORT const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_fix(int32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* QUOR_ASCII_IMAGE_INSPECTION_H */
