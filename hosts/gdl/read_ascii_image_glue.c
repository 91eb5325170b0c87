// SPDX-License-Identifier: MIT
/*
 * CALL_EXTERNAL calls a routine with its arguments packed as (argc, argv):
 * the portable convention of IDL, which GDL follows (IDL's /AUTO_GLUE,
 * which would call read_ascii_image with its own argument list, GDL does not
 * have). This routine unpacks them for read_ascii_image:
 *   status = CALL_EXTERNAL(glue, 'read_ascii_image_glue', path, $
 *       field_count_1, field_count_2, field_count_3, extent_1, extent_2, $
 *       values, VALUE=[1, 1, 1, 1, 1, 1, 0])
 * path and the five counts by value, values (DOUBLE) by reference. The
 * counts must be LONG (1L), the 32-bit integers that read_ascii_image takes.
 * CALL_EXTERNAL passes bare pointers, so nothing here can check a type or
 * a size: read_ascii_image.pro and inspect_ascii_image.pro check and
 * convert every argument, then call the routines of wrapper_glue.c.
 */
#include <stdint.h>

#include <quor_ascii_image.h>

/* Not one of the library's statuses: the call did not pass seven arguments. */
enum { WRONG_ARGUMENT_COUNT = -100 };

int32_t read_ascii_image_glue(int argc, void *argv[]) {
    if (argc != 7) {
        return WRONG_ARGUMENT_COUNT;
    }
    /* A LONG by value is in the low 32 bits of its pointer-sized slot; the
     * rest of the slot may hold anything. */
    return read_ascii_image((const char *)argv[0], (int32_t)(intptr_t)argv[1], (int32_t)(intptr_t)argv[2],
                            (int32_t)(intptr_t)argv[3], (int32_t)(intptr_t)argv[4], (int32_t)(intptr_t)argv[5],
                            (double *)argv[6]);
}
