// SPDX-License-Identifier: MIT
/* The package's calls into the libraries. The R functions check the
 * arguments; these allocate the matrix, fill it and report the status, or
 * carry the inspection over into R values. ascii_image_host.c, the science
 * hosts' shared helper, comes from hosts/shared (build.sh copies it). */
#include <stdint.h>
#include <string.h>

#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <quor_ascii_image.h>
#include <quor_ascii_image_inspection.h>

#include "ascii_image_host.h"

/* list(values, status, status name, message). values is the lines x fields
 * matrix, or NULL where no read was made: R keeps a matrix column by
 * column, so the library's plane j (field j of every data line) is column
 * j + 1 and the call fills it in place. Slots the file gives no number for
 * stay NA. fields and lines NA: the inspection finds them, and the read is
 * made only where they read every number (else the status
 * ASCII_IMAGE_HOST_REFUSED). Counts that the file cannot fill fail without
 * the matrix. */
static SEXP read_image(SEXP path, SEXP fields, SEXP lines) {
    const char *name = translateChar(STRING_ELT(path, 0));
    int32_t field_count = INTEGER(fields)[0];
    int32_t line_count = INTEGER(lines)[0];
    char message[ASCII_IMAGE_HOST_MESSAGE_SIZE] = "";
    int32_t status = ASCII_IMAGE_OK;
    if (field_count == NA_INTEGER || line_count == NA_INTEGER) {
        status = ascii_image_host_found_counts(name, &field_count, &line_count, message, sizeof message);
    }
    if (status == ASCII_IMAGE_OK) {
        status = ascii_image_host_unfillable_status(name, field_count, line_count);
    }
    SEXP values = R_NilValue;
    if (status == ASCII_IMAGE_OK) {
        values = PROTECT(allocMatrix(REALSXP, line_count, field_count));
        double *slots = REAL(values);
        const R_xlen_t slot_count = XLENGTH(values);
        for (R_xlen_t k = 0; k < slot_count; ++k) {
            slots[k] = NA_REAL;
        }
        /* field_count numbers from each of line_count x 1 data lines */
        status = read_ascii_image(name, field_count, 0, 0, line_count, 1, slots);
        if (status != ASCII_IMAGE_OK) {
            ascii_image_host_failure_message(name, status, field_count, line_count, message, sizeof message);
        }
    } else if (message[0] == '\0') {
        ascii_image_host_failure_message(name, status, field_count, line_count, message, sizeof message);
    }
    SEXP result = PROTECT(allocVector(VECSXP, 4));
    SET_VECTOR_ELT(result, 0, values);
    SET_VECTOR_ELT(result, 1, ScalarInteger(status));
    SET_VECTOR_ELT(result, 2, mkString(ascii_image_status_name(status)));
    SET_VECTOR_ELT(result, 3, mkString(message));
    UNPROTECT(values == R_NilValue ? 1 : 2);
    return result;
}

/* The counts of the inspection, in this order; doubles hold them exactly
 * up to 2^53. */
#define COUNTS(X)                                                                                                      \
    ASCII_IMAGE_HOST_LINE_COUNTS(X)                                                                                    \
    X(blocking_line) X(suggested_fields_per_line) X(suggested_data_line_count) ASCII_IMAGE_HOST_NUMBER_COUNTS(X)
#define NAME(field) #field,
#define COUNT(field) (double)info.field,

/* list(counts (named), advice name, blocking name, mistake names, first
 * lines, lines, explanations, fixes), or NULL when the file cannot be
 * opened. */
static SEXP inspect_image(SEXP path) {
    struct ascii_image_inspection info;
    memset(&info, 0, sizeof info);
    info.struct_size = (uint32_t)sizeof info;
    if (inspect_ascii_image(translateChar(STRING_ELT(path, 0)), &info) != ASCII_IMAGE_INSPECTION_OK) {
        return R_NilValue;
    }
    static const char *const names[] = {COUNTS(NAME)};
    const double counts[] = {COUNTS(COUNT)};
    const int count_total = (int)(sizeof counts / sizeof counts[0]);
    SEXP count_values = PROTECT(allocVector(REALSXP, count_total));
    SEXP count_names = PROTECT(allocVector(STRSXP, count_total));
    for (int k = 0; k < count_total; ++k) {
        REAL(count_values)[k] = counts[k];
        SET_STRING_ELT(count_names, k, mkChar(names[k]));
    }
    setAttrib(count_values, R_NamesSymbol, count_names);

    const int mistakes =
        (int)(info.mistake_count < ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY ? info.mistake_count
                                                                           : ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY);
    SEXP kinds = PROTECT(allocVector(STRSXP, mistakes));
    SEXP first_lines = PROTECT(allocVector(REALSXP, mistakes));
    SEXP lines = PROTECT(allocVector(REALSXP, mistakes));
    SEXP explanations = PROTECT(allocVector(STRSXP, mistakes));
    SEXP fixes = PROTECT(allocVector(STRSXP, mistakes));
    for (int k = 0; k < mistakes; ++k) {
        const struct ascii_image_mistake *mistake = &info.mistakes[k];
        SET_STRING_ELT(kinds, k, mkChar(ascii_image_mistake_name(mistake->kind)));
        REAL(first_lines)[k] = (double)mistake->first_line;
        REAL(lines)[k] = (double)mistake->lines;
        SET_STRING_ELT(explanations, k, mkChar(ascii_image_mistake_explanation(mistake->kind)));
        SET_STRING_ELT(fixes, k, mkChar(ascii_image_mistake_fix(mistake->kind)));
    }
    SEXP result = PROTECT(allocVector(VECSXP, 8));
    SET_VECTOR_ELT(result, 0, count_values);
    SET_VECTOR_ELT(result, 1, mkString(ascii_image_host_advice_name(info.advice)));
    SET_VECTOR_ELT(result, 2, mkString(ascii_image_mistake_name(info.blocking_kind)));
    SET_VECTOR_ELT(result, 3, kinds);
    SET_VECTOR_ELT(result, 4, first_lines);
    SET_VECTOR_ELT(result, 5, lines);
    SET_VECTOR_ELT(result, 6, explanations);
    SET_VECTOR_ELT(result, 7, fixes);
    UNPROTECT(8);
    return result;
}

/* R keeps every routine as a DL_FUNC; the cast through void (*)(void), which
 * converts to any function type, tells the compiler that this is meant. */
static const R_CallMethodDef call_methods[] = {
    {"read_ascii_image", (DL_FUNC)(void (*)(void))read_image, 3},
    {"inspect_ascii_image", (DL_FUNC)(void (*)(void))inspect_image, 1},
    {NULL, NULL, 0},
};

void R_init_quorasciiimage(DllInfo *info) {
    R_registerRoutines(info, NULL, call_methods, NULL, NULL);
    R_useDynamicSymbols(info, FALSE);
    R_forceSymbols(info, TRUE);
}
