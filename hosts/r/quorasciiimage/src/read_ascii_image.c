// SPDX-License-Identifier: MIT
/* The package's call into the library. The R function checks the arguments;
 * this allocates the matrix, fills it and reports the status. */
#include <stdint.h>

#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <quor_ascii_image.h>

/* list(values, status, status name, status text). values is the lines x
 * fields matrix: R keeps a matrix column by column, so the library's plane j
 * (field j of every data line) is column j + 1 and the call fills it in
 * place. Slots the file gives no number for stay NA. */
static SEXP read_image(SEXP path, SEXP fields, SEXP lines) {
    const int field_count = INTEGER(fields)[0];
    const int line_count = INTEGER(lines)[0];
    SEXP values = PROTECT(allocMatrix(REALSXP, line_count, field_count));
    double *slots = REAL(values);
    const R_xlen_t slot_count = XLENGTH(values);
    for (R_xlen_t k = 0; k < slot_count; ++k) {
        slots[k] = NA_REAL;
    }
    /* field_count numbers from each of line_count x 1 data lines */
    const int32_t status =
        read_ascii_image(translateChar(STRING_ELT(path, 0)), field_count, 0, 0, line_count, 1, slots);

    SEXP result = PROTECT(allocVector(VECSXP, 4));
    SET_VECTOR_ELT(result, 0, values);
    SET_VECTOR_ELT(result, 1, ScalarInteger(status));
    SET_VECTOR_ELT(result, 2, mkString(ascii_image_status_name(status)));
    SET_VECTOR_ELT(result, 3, mkString(ascii_image_status_text(status)));
    UNPROTECT(2);
    return result;
}

/* R keeps every routine as a DL_FUNC; the cast through void (*)(void), which
 * converts to any function type, tells the compiler that this is meant. */
static const R_CallMethodDef call_methods[] = {
    {"read_ascii_image", (DL_FUNC)(void (*)(void))read_image, 3},
    {NULL, NULL, 0},
};

void R_init_quorasciiimage(DllInfo *info) {
    R_registerRoutines(info, NULL, call_methods, NULL, NULL);
    R_useDynamicSymbols(info, FALSE);
    R_forceSymbols(info, TRUE);
}
