// SPDX-License-Identifier: MIT
/*
 * A = read_ascii_image(path, fields, lines)
 *
 * MEX function for Octave and MATLAB: reads the ASCII image file `path`,
 * `fields` numbers from each of its first `lines` data lines, into A, a
 * lines x fields double matrix whose column j holds field j. The library
 * writes field j of data line i to slot j * lines + i, which is where a
 * column-major matrix keeps A(i + 1, j + 1): it fills A in place, no copy.
 * A slot whose field holds no number, or a missing last field, stays NaN.
 *
 * A failed read is an error whose identifier names the status
 * (quor:openFailed, quor:noDataLine, quor:shortFile, quor:missingField) and
 * whose message gives the status's name and meaning. Arguments the call
 * cannot take are refused with quor:badArgument before the file is opened.
 *
 * Only calls that Octave's and MATLAB's MEX interfaces share are used, so
 * the one source builds in both: `mkoctfile --mex` or `mex`.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "mex.h"

#include <quor_ascii_image.h>

enum { PATH_ARGUMENT, FIELDS_ARGUMENT, LINES_ARGUMENT, ARGUMENT_COUNT };

static const char *status_identifier(int32_t status) {
    switch (status) {
    case ASCII_IMAGE_OPEN_FAILED:
        return "quor:openFailed";
    case ASCII_IMAGE_NO_DATA_LINE:
        return "quor:noDataLine";
    case ASCII_IMAGE_SHORT_FILE:
        return "quor:shortFile";
    case ASCII_IMAGE_MISSING_FIELD:
        return "quor:missingField";
    default:
        return "quor:unknownStatus";
    }
}

/* Octave puts the function's name before the message, MATLAB's error report
 * names it on a line of its own: neither message repeats it. */
static void refuse(const char *message) { mexErrMsgIdAndTxt("quor:badArgument", "%s", message); }

/* A count is a real numeric scalar holding a whole number from 0 to
 * INT32_MAX, the largest count the library takes. */
static int32_t count_argument(const mxArray *argument, const char *name) {
    char message[128];
    if (!mxIsNumeric(argument) || mxIsComplex(argument) || mxIsSparse(argument) ||
        mxGetNumberOfElements(argument) != 1) {
        snprintf(message, sizeof message, "%s must be a real numeric scalar", name);
        refuse(message);
    }
    const double count = mxGetScalar(argument);
    if (!(count >= 0 && count <= INT32_MAX) || count != (double)(int32_t)count) {
        snprintf(message, sizeof message, "%s must be a whole number from 0 to %ld", name, (long)INT32_MAX);
        refuse(message);
    }
    return (int32_t)count;
}

/* The path as a byte string for the file open, in the host's character
 * encoding; mxFree releases it. */
static char *path_argument(const mxArray *argument) {
    if (!mxIsChar(argument) || (mxGetM(argument) != 1 && !mxIsEmpty(argument))) {
        refuse("path must be a character row vector");
    }
    const mxChar *characters = mxGetChars(argument);
    for (size_t k = 0; k < mxGetNumberOfElements(argument); ++k) {
        if (characters[k] == 0) {
            refuse("path must not contain a zero character");
        }
    }
    char *path = mxArrayToString(argument);
    if (path == NULL) {
        refuse("path cannot be converted to the host's character encoding");
    }
    return path;
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != ARGUMENT_COUNT) {
        refuse("three arguments are needed: A = read_ascii_image(path, fields, lines)");
    }
    if (nlhs > 1) {
        refuse("there is one result only, the lines x fields matrix");
    }
    const int32_t fields = count_argument(prhs[FIELDS_ARGUMENT], "fields");
    const int32_t lines = count_argument(prhs[LINES_ARGUMENT], "lines");
    if (fields > 0 && (size_t)lines > SIZE_MAX / sizeof(double) / (size_t)fields) {
        refuse("lines x fields doubles exceed the address space");
    }
    char *path = path_argument(prhs[PATH_ARGUMENT]);

    mxArray *result = mxCreateDoubleMatrix((size_t)lines, (size_t)fields, mxREAL);
    double *values = mxGetPr(result);
    const size_t slots = (size_t)lines * (size_t)fields;
    for (size_t k = 0; k < slots; ++k) {
        values[k] = mxGetNaN();
    }
    /* fields numbers from each of lines x 1 data lines */
    const int32_t status = read_ascii_image(path, fields, 0, 0, lines, 1, values);
    if (status != ASCII_IMAGE_OK) {
        char message[512];
        snprintf(message, sizeof message, "%s: %s: %s", path, ascii_image_status_name(status),
                 ascii_image_status_text(status));
        mxFree(path);
        mxDestroyArray(result);
        mexErrMsgIdAndTxt(status_identifier(status), "%s", message);
    }
    mxFree(path);
    plhs[0] = result;
}
