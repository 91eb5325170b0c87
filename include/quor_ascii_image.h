// SPDX-License-Identifier: MIT
/*
 * quor_ascii_image - read a plain-text numeric table into planes of doubles.
 *
 * One function, read_ascii_image(), with C linkage. It keeps no state between
 * calls, starts no threads, allocates nothing on the heap, writes nothing but
 * the caller's array and is safe to call from any number of threads at once.
 *
 * Memory: a call takes less than 40 KiB of the calling thread's stack (a
 * 32 KiB read block and a 4 KiB line buffer) and nothing else, whatever the
 * size of the file, so it runs on threads with small stacks too.
 *
 * THE FILE FORMAT
 *   Bytes, not characters. Lines end with a line feed; a carriage return right
 *   before a line feed is dropped, any other carriage return is an ordinary
 *   byte. The byte 0x1A ends the input of a disk file or pipe; on a character
 *   device it drops itself and the rest of that read. A line holds at most
 *   4095 bytes: a longer physical line is cut, and its rest reads as a line of
 *   its own. A zero byte ends the part of a line that is examined.
 *
 *   Lines that contain '*' or '#' before the first data line are header lines.
 *   The first line with neither is data line 0; every line after it is a data
 *   line, whatever it holds. Fields are maximal runs of bytes other than the
 *   delimiters ' ' ',' ';' ':' (tab is no delimiter); repeated, leading and
 *   trailing delimiters make no empty fields. The line feed belongs to the
 *   last field of its line.
 *
 *   A field's value is the decimal number at its start, after any of the
 *   white-space bytes 0x09-0x0D: [+-] digits [. digits] [(e|E) [+-] digits],
 *   at least one digit before the exponent, at most 349 characters after the
 *   sign. The result is correctly rounded (to nearest, ties to even) whatever
 *   the caller's locale or floating-point environment, which the call
 *   leaves exactly as it found it: no exception flag is raised, no trap
 *   fires (on x86-64 the call runs in an SSE state of its own, round to
 *   nearest with every exception masked, and puts the caller's back, its
 *   flags included). Too large gives +-infinity, too small a
 *   subnormal or a zero of the number's sign. A field that does not start
 *   with a number leaves its slot unchanged; that is no failure.
 *
 * THE CALL
 *   fields_per_line = field_count_1 + field_count_2 + field_count_3
 *   data_line_count = extent_1 * extent_2
 *   Only the sum and the product matter. Both are computed exactly (in 64-bit
 *   arithmetic), never wrapped.
 *
 *   Field j of data line i (both from 0) goes to
 *       values[j * data_line_count + i]
 *   so plane j (data_line_count consecutive doubles) holds field j of every
 *   data line, in file order. When both quantities are positive, values must
 *   hold fields_per_line * data_line_count doubles; no slot outside them is
 *   ever written. When either is zero or negative, values is never touched and
 *   may be NULL.
 *
 *   A slot is written only when its field is present and starts with a
 *   number. Every other slot keeps what the caller put there: fields without
 *   a number, a missing last field, lines never reached, everything after a
 *   failure. Nothing written before a failure is undone.
 *
 *   Contract breaches, handled without undefined behaviour:
 *   - values == NULL while numbers are to be stored: the file is read and
 *     checked as usual and the same status returned, but nothing is stored.
 *   - fields_per_line or data_line_count beyond INT32_MAX (a caller counting
 *     in 32 bits would hold a wrapped value and a smaller array): treated like
 *     values == NULL, with the exact counts.
 *   - counts no real array can have: treated like values == NULL. What is
 *     checked is the address of the array's last byte, values plus
 *     8 * fields_per_line * data_line_count - 1 bytes, computed without
 *     wrapping. It must lie in the tier of user addresses that values lies
 *     in: on x86-64 the tiers end at 2^47 and at 2^56 (5-level paging, which
 *     maps above 2^47 only for a program that asks), on aarch64 at 2^48 and
 *     at 2^52 (likewise; the pointer's top byte, a tag, is ignored). On
 *     32-bit processors it must not pass the last address (2^32 - 1); on
 *     other 64-bit processors (s390x maps up to 2^64 on demand) neither,
 *     and the array may not exceed PTRDIFF_MAX bytes. So every array a
 *     process can allocate or map works, a 32 GiB one of 2^31 - 1 lines of
 *     2 fields included; only an array mapped at a fixed address across the
 *     end of a tier would be taken for a miscount.
 *
 *   path is handed to the platform's file open unchanged, read-only; the file
 *   is never created, never locked, not inherited by child processes, and is
 *   closed before the call returns whatever the status.
 *
 *   A FIFO, pipe, terminal or other device is read as the platform's own
 *   open and read deliver it, and the call blocks as they block: opening a
 *   FIFO that has no writer waits for one, a read waits for data, and a
 *   signal does not end the wait (on POSIX an interrupted open or read is
 *   retried). Reading ends at the end of input: the last writer closing a
 *   pipe, the end-of-file key of a terminal, or a read that fails. A device
 *   that never ends, /dev/zero for one, is read until data_line_count lines
 *   have been read, however long that takes.
 *
 * STATUS
 *   The first failure in file order decides the status.
 */
#ifndef QUOR_ASCII_IMAGE_H
#define QUOR_ASCII_IMAGE_H

#include <stdint.h>

/* The library's version, the same as its CMake package and pkg-config
 * module. Only a change of the major version breaks the interface.
 * QUOR_ASCII_IMAGE_VERSION is MAJOR * 10000 + MINOR * 100 + PATCH, for
 * comparisons in #if. */
#define QUOR_ASCII_IMAGE_VERSION_MAJOR 1
#define QUOR_ASCII_IMAGE_VERSION_MINOR 1
#define QUOR_ASCII_IMAGE_VERSION_PATCH 0
#define QUOR_ASCII_IMAGE_VERSION                                                                                       \
    (QUOR_ASCII_IMAGE_VERSION_MAJOR * 10000 + QUOR_ASCII_IMAGE_VERSION_MINOR * 100 + QUOR_ASCII_IMAGE_VERSION_PATCH)

/* On Windows the function uses the C calling convention, __cdecl, whatever
 * the host compiler's default: on 32-bit x86 the caller pushes the seven
 * arguments from the last to the first and removes them after the call. The
 * declaration below names the convention, so a host compiled with another
 * default (MSVC /Gz, /Gr or /Gv, GCC -mrtd) still calls the function right;
 * a host that declares its own pointer type for GetProcAddress must put
 * __cdecl (or QUOR_ASCII_IMAGE_CALL) in that type too. On x86-64 Windows has
 * one calling convention and __cdecl changes nothing. */
#if defined(_WIN32)
#define QUOR_ASCII_IMAGE_CALL __cdecl
#else
#define QUOR_ASCII_IMAGE_CALL
#endif

#ifndef QUOR_ASCII_IMAGE_EXPORT
#if defined(__GNUC__) && !defined(_WIN32)
#define QUOR_ASCII_IMAGE_EXPORT __attribute__((visibility("default")))
#else
#define QUOR_ASCII_IMAGE_EXPORT
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* All data lines were read and none lacked a field before its last; also when
 * data_line_count <= 0 and the first data line was found. */
#define ASCII_IMAGE_OK 0
/* path is NULL or empty, names no file, names a directory, or the file may
 * not be read. values is untouched. */
#define ASCII_IMAGE_OPEN_FAILED (-1)
/* The input ended before the first data line (empty file, headers only). A
 * failed read counts as the end of input. */
#define ASCII_IMAGE_NO_DATA_LINE (-2)
/* The input ended when data line i was wanted, for some 1 <= i <
 * data_line_count. Slots of the lines before it are written. */
#define ASCII_IMAGE_SHORT_FILE (-3)
/* A data line has no field j for some j < fields_per_line - 1 (a missing last
 * field is accepted). Its fields before the gap are written. */
#define ASCII_IMAGE_MISSING_FIELD (-4)

/* The name of a status, as above ("ASCII_IMAGE_OPEN_FAILED"), and a
 * one-line explanation of it, for messages; "unknown status" for any other
 * value. Both are static inline: they add nothing to the library's exports,
 * and a host that loads the library at run time has them too. */
static inline const char *ascii_image_status_name(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_OK:
        return "ASCII_IMAGE_OK";
    case ASCII_IMAGE_OPEN_FAILED:
        return "ASCII_IMAGE_OPEN_FAILED";
    case ASCII_IMAGE_NO_DATA_LINE:
        return "ASCII_IMAGE_NO_DATA_LINE";
    case ASCII_IMAGE_SHORT_FILE:
        return "ASCII_IMAGE_SHORT_FILE";
    case ASCII_IMAGE_MISSING_FIELD:
        return "ASCII_IMAGE_MISSING_FIELD";
    default:
        return "unknown status";
    }
}

static inline const char *ascii_image_status_text(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_OK:
        return "every data line was read";
    case ASCII_IMAGE_OPEN_FAILED:
        return "the file could not be opened for reading";
    case ASCII_IMAGE_NO_DATA_LINE:
        return "the file holds no data line (it is empty, or every line holds '#' or '*')";
    case ASCII_IMAGE_SHORT_FILE:
        return "the file ended before the last data line";
    case ASCII_IMAGE_MISSING_FIELD:
        return "a data line lacks a field before its last one";
    default:
        return "unknown status";
    }
}

/* Reads the ASCII image file `path` into `values`; returns one of the
 * ASCII_IMAGE_* status codes above. */
QUOR_ASCII_IMAGE_EXPORT int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image(const char *path, int32_t field_count_1,
                                                                       int32_t field_count_2, int32_t field_count_3,
                                                                       int32_t extent_1, int32_t extent_2,
                                                                       double *values);

#ifdef __cplusplus
}
#endif

#endif /* QUOR_ASCII_IMAGE_H */
