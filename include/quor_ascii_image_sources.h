// SPDX-License-Identifier: MIT
/*
 * quor_ascii_image_sources - ASCII images read from compressed files, from
 * memory and from a caller's read function.
 *
 * A library of its own beside quor_ascii_image, built from the reader's own
 * objects and the inspection's: every byte that one of its sources yields
 * goes through the same text-mode translation, header test, field splitter
 * and number conversion as a file read by read_ascii_image() (see
 * quor_ascii_image.h for the format and the layout of the planes), so the
 * statuses and slots are exactly those of read_ascii_image() on the same
 * bytes.
 *
 * THE SOURCES
 *   _file      a path, opened as read_ascii_image() opens it ("-" is no
 *              special name here: the tool maps it to standard input).
 *   _buffer    `size` bytes at `data`, never written.
 *   _callback  a function of the caller's, called as
 *                  read(context, buffer, capacity)
 *              until it returns 0. It stores up to `capacity` bytes in
 *              `buffer` and returns how many (1 to capacity), 0 at the end
 *              of its input, or a negative value for a failure of its own;
 *              it is not called again after 0 or a failure. It is called
 *              one call at a time, in the order of its bytes, and never
 *              after the entry returned: on the calling thread first and,
 *              where the content is compressed and longer than 256 KiB,
 *              from then on on the thread that decompresses it (see
 *              THREADS); a host whose function needs a lock of its own
 *              (Python's) must let it go for the call. The read stops
 *              calling it once it has the lines it needs, having read
 *              ahead of them (at most 128 KiB of input beyond 384 KiB of
 *              content); a failure it returns there, past the last byte
 *              the read took, is no failure of the read.
 *
 * COMPRESSION
 *   Whatever the source, its first bytes tell how its content is stored:
 *     1F 8B 08 (and flags with the reserved bits clear)   gzip
 *     FD 37 7A 58 5A 00                                   xz
 *     28 B5 2F FD                                         zstd
 *     42 5A 68 '1'..'9' then 31 41 59 26 53 59 or
 *               17 72 45 38 50 90                         bzip2
 *   Anything else, a source shorter than its signature included, is plain
 *   text and read as it stands. The name of a file is never looked at. A
 *   compressed source is decompressed block by block into the reader's own
 *   buffers, as the reader asks for bytes: memory stays the same whatever
 *   the size of the content (a read takes about 600 KiB of heap besides the
 *   decompressor's window, which an xz or zstd stream states in its header,
 *   8 MiB for xz's default level), and nothing is written anywhere.
 *   Streams that follow one another (a multi-member gzip file, zstd frames
 *   or xz or bzip2 streams written one after another, as cat of two
 *   compressed files makes them) read as one content, as the command-line
 *   tools read them; zstd's skippable frames and xz's stream padding are
 *   skipped. Bytes after a stream that start no stream of the same format
 *   are a corrupt stream.
 *
 * THREADS
 *   Past its first 256 KiB, a compressed content is decompressed on a
 *   thread the call starts for it, a few blocks of 128 KiB ahead of the
 *   calling thread, which reads the lines: the two overlap, so a read
 *   takes about as long as the decompression alone. The thread reads the
 *   source (the file, the buffer, the caller's function) from then on and
 *   ends before the call returns, however the read ends. Where no thread
 *   can be started the calling thread decompresses, as it does a shorter
 *   content. Either way the content, and so every status and slot, is the
 *   same. Plain text is read on the calling thread alone.
 *
 * BUILDS
 *   The full library decompresses all four formats with ISA-L's igzip,
 *   libzstd, liblzma and libbz2. Where these cannot be shipped (the Linux
 *   tarball and the Python wheel, which promise nothing beyond glibc 2.17;
 *   the Windows DLLs) a build without them has the same entries and reads
 *   plain text from every source as the full one does; a compressed
 *   signature there gives ASCII_IMAGE_UNSUPPORTED_COMPRESSION.
 *
 * A call keeps no state and may run on any number of threads at once; it
 * takes less than 40 KiB of the calling thread's stack (the thread it
 * starts has 1 MiB of its own). The caller's floating-point environment is
 * left as it was found.
 */
#ifndef QUOR_ASCII_IMAGE_SOURCES_H
#define QUOR_ASCII_IMAGE_SOURCES_H

#include <stddef.h>
#include <stdint.h>

#include "quor_ascii_image.h"
#include "quor_ascii_image_inspection.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses beyond those of read_ascii_image().
 *
 * The compressed content is corrupt or ends before its stream does (a
 * truncated file, a bad check value, bytes that start no stream), at a place
 * the read reached: the slots written before it keep their values, as for
 * ASCII_IMAGE_SHORT_FILE. A read that ends before the damage (it had all
 * its lines, or a line lacked a field) returns the status of its lines.
 * A check value covers a whole gzip member, xz block, zstd frame or bzip2
 * block and is checked at its end, after its content was handed out: the
 * lines read before the end of a damaged one may hold its damaged bytes,
 * and only this status tells that they do. */
#define ASCII_IMAGE_CORRUPT_STREAM (-5)
/* The caller's read function returned a negative value; slots written before
 * it keep their values. No other source gives it (for a file, a failed read
 * is the end of input, as for read_ascii_image()). */
#define ASCII_IMAGE_SOURCE_FAILED (-6)
/* The library could not take the memory a compressed source needs. Nothing
 * is written. */
#define ASCII_IMAGE_OUT_OF_MEMORY (-7)
/* The content is compressed in a format this build of the library does not
 * decompress (see BUILDS): nothing is written, and nothing of the
 * compressed bytes is read as text. A host may decompress the source
 * itself and hand the content to the _buffer or _callback entry. (-8 and
 * -9 are the parallel library's: every status of the family is its own.) */
#define ASCII_IMAGE_UNSUPPORTED_COMPRESSION (-10)

/* The caller's read function; see THE SOURCES. */
typedef int64_t(QUOR_ASCII_IMAGE_CALL *ascii_image_read_function)(void *context, void *buffer, size_t capacity);

/* Each takes the counts and `values` as read_ascii_image() does and returns
 * its statuses or one of the four above. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_file(const char *path, int32_t field_count_1,
                                                                            int32_t field_count_2,
                                                                            int32_t field_count_3, int32_t extent_1,
                                                                            int32_t extent_2, double *values);
/* data may be NULL when size is 0. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_buffer(const void *data, size_t size,
                                                                              int32_t field_count_1,
                                                                              int32_t field_count_2,
                                                                              int32_t field_count_3, int32_t extent_1,
                                                                              int32_t extent_2, double *values);
/* read NULL: ASCII_IMAGE_OPEN_FAILED. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_callback(ascii_image_read_function read,
                                                                                void *context, int32_t field_count_1,
                                                                                int32_t field_count_2,
                                                                                int32_t field_count_3, int32_t extent_1,
                                                                                int32_t extent_2, double *values);

/* inspect_ascii_image() (quor_ascii_image_inspection.h) over the same
 * sources. A buffer and a callback are read to their end, however long; a
 * file as inspect_ascii_image() reads it. Returns its statuses, or
 * ASCII_IMAGE_CORRUPT_STREAM or ASCII_IMAGE_SOURCE_FAILED when the content
 * could not be read to its end: *result then describes the lines before the
 * damage. ASCII_IMAGE_UNSUPPORTED_COMPRESSION: *result describes an empty
 * content. ASCII_IMAGE_OUT_OF_MEMORY: nothing is written. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image_file(const char *path,
                                                                               struct ascii_image_inspection *result);
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image_buffer(const void *data, size_t size,
                                                                                 struct ascii_image_inspection *result);
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL
inspect_ascii_image_callback(ascii_image_read_function read, void *context, struct ascii_image_inspection *result);

/* locate_ascii_image_failure() over the same sources: failure->status is
 * what the read entry of the same source returns, ASCII_IMAGE_CORRUPT_STREAM,
 * ASCII_IMAGE_SOURCE_FAILED and ASCII_IMAGE_UNSUPPORTED_COMPRESSION included (data_line and line then tell
 * where the read stood). Returns ASCII_IMAGE_INSPECTION_OK,
 * ASCII_IMAGE_INSPECTION_OPEN_FAILED, ASCII_IMAGE_INSPECTION_BAD_STRUCT or
 * ASCII_IMAGE_OUT_OF_MEMORY. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure_file(
    const char *path, int64_t fields_per_line, int64_t data_line_count, struct ascii_image_failure *failure);
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL
locate_ascii_image_failure_buffer(const void *data, size_t size, int64_t fields_per_line, int64_t data_line_count,
                                  struct ascii_image_failure *failure);
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL
locate_ascii_image_failure_callback(ascii_image_read_function read, void *context, int64_t fields_per_line,
                                    int64_t data_line_count, struct ascii_image_failure *failure);

/* How a content that begins with `first_bytes` (`size` of them; NULL when
 * size is 0) is stored, by the rule of COMPRESSION above: one of the
 * values below. Fewer than ASCII_IMAGE_SIGNATURE_SIZE bytes are taken as
 * the whole content. For hosts that need to know before a read, e.g. to
 * bound the counts by a file's size only where the file is plain text. */
#define ASCII_IMAGE_PLAIN_TEXT 0
#define ASCII_IMAGE_GZIP 1
#define ASCII_IMAGE_XZ 2
#define ASCII_IMAGE_ZSTD 3
#define ASCII_IMAGE_BZIP2 4
#define ASCII_IMAGE_SIGNATURE_SIZE 10
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL ascii_image_content_format(const void *first_bytes, size_t size);

/* The name and a one-line explanation of any status of this library, those
 * of read_ascii_image() included, for messages; static inline, as
 * ascii_image_status_name() is. */
static inline const char *ascii_image_source_status_name(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_CORRUPT_STREAM:
        return "ASCII_IMAGE_CORRUPT_STREAM";
    case ASCII_IMAGE_SOURCE_FAILED:
        return "ASCII_IMAGE_SOURCE_FAILED";
    case ASCII_IMAGE_OUT_OF_MEMORY:
        return "ASCII_IMAGE_OUT_OF_MEMORY";
    case ASCII_IMAGE_UNSUPPORTED_COMPRESSION:
        return "ASCII_IMAGE_UNSUPPORTED_COMPRESSION";
    default:
        return ascii_image_status_name(status);
    }
}

static inline const char *ascii_image_source_status_text(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_CORRUPT_STREAM:
        return "the compressed data is corrupt or cut short";
    case ASCII_IMAGE_SOURCE_FAILED:
        return "the read function reported a failure";
    case ASCII_IMAGE_OUT_OF_MEMORY:
        return "no memory was left to decompress the data";
    case ASCII_IMAGE_UNSUPPORTED_COMPRESSION:
        return "compressed with a format this build does not read";
    default:
        return ascii_image_status_text(status);
    }
}

#ifdef __cplusplus
}
#endif

#endif /* QUOR_ASCII_IMAGE_SOURCES_H */
