// SPDX-License-Identifier: MIT
/*
 * A = read_ascii_image(path)
 * A = read_ascii_image(path, fields, lines)
 *
 * MEX function for Octave and MATLAB: reads the ASCII image file `path`,
 * `fields` numbers from each of its first `lines` data lines, into A, a
 * lines x fields double matrix whose column j holds field j. The library
 * writes field j of data line i to slot j * lines + i, which is where a
 * column-major matrix keeps A(i + 1, j + 1): it fills A in place, no copy.
 * A slot whose field holds no number, or a missing last field, stays NaN.
 *
 * Without counts, the inspection library finds them, and the read is made
 * only where they read every number of the file as it is meant; else the
 * error quor:noCounts names the line at fault and its fix
 * (inspect_ascii_image tells more). read_ascii_image.m holds the help.
 *
 * A failed read is an error whose identifier names the status
 * (quor:openFailed, quor:noDataLine, quor:shortFile, quor:missingField) and
 * whose message gives the status's name and where the file falls short.
 * Counts that no file of its size can fill fail so without the matrix
 * being allocated. Arguments the call cannot take are refused with
 * quor:badArgument before the file is opened.
 *
 * Only calls that Octave's and MATLAB's MEX interfaces share are used, so
 * the one source builds in both: `mkoctfile --mex` or `mex`.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "mex.h"

#include <quor_ascii_image.h>

#include "ascii_image_host.h"
#include "mex_arguments.h"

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
    case ASCII_IMAGE_HOST_REFUSED:
        return "quor:noCounts";
    default:
        return "quor:unknownStatus";
    }
}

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

/* Ends the call with the error of a failed read; frees path first. */
static void fail(int32_t status, const char *message, char *path) {
    char identifier[32];
    snprintf(identifier, sizeof identifier, "%s", status_identifier(status));
    mxFree(path);
    mexErrMsgIdAndTxt(identifier, "%s", message);
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1 && nrhs != ARGUMENT_COUNT) {
        refuse("one or three arguments are needed: A = read_ascii_image(path) or read_ascii_image(path, fields, "
               "lines)");
    }
    if (nlhs > 1) {
        refuse("there is one result only, the lines x fields matrix");
    }
    int32_t fields = 0;
    int32_t lines = 0;
    if (nrhs == ARGUMENT_COUNT) {
        fields = count_argument(prhs[FIELDS_ARGUMENT], "fields");
        lines = count_argument(prhs[LINES_ARGUMENT], "lines");
        if (fields > 0 && (size_t)lines > SIZE_MAX / sizeof(double) / (size_t)fields) {
            refuse("lines x fields doubles exceed the address space");
        }
    }
    char *path = path_argument(prhs[PATH_ARGUMENT]);
    char message[ASCII_IMAGE_HOST_MESSAGE_SIZE];
    if (nrhs == 1) {
        const int32_t found = ascii_image_host_found_counts(path, &fields, &lines, message, sizeof message);
        if (found != ASCII_IMAGE_OK) {
            fail(found, message, path);
        }
    }
    int32_t status = ascii_image_host_unfillable_status(path, fields, lines);
    mxArray *result = NULL;
    if (status == ASCII_IMAGE_OK) {
        result = mxCreateDoubleMatrix((size_t)lines, (size_t)fields, mxREAL);
        double *values = mxGetPr(result);
        const size_t slots = (size_t)lines * (size_t)fields;
        for (size_t k = 0; k < slots; ++k) {
            values[k] = mxGetNaN();
        }
        /* fields numbers from each of lines x 1 data lines */
        status = read_ascii_image(path, fields, 0, 0, lines, 1, values);
    }
    if (status != ASCII_IMAGE_OK) {
        if (result != NULL) {
            mxDestroyArray(result);
        }
        ascii_image_host_failure_message(path, status, fields, lines, message, sizeof message);
        fail(status, message, path);
    }
    mxFree(path);
    plhs[0] = result;
}
