// SPDX-License-Identifier: MIT
/*
 * info = inspect_ascii_image(path)
 *
 * MEX function for Octave and MATLAB: what the ASCII image file `path`
 * holds, by the inspection library (docs/inspect.md defines each count),
 * as a struct:
 *   lines, header_lines, first_data_line, data_lines, trailing_lines
 *   fields_first, fields_most_common, fields_min, fields_max,
 *   fields_first_change_line         fields per counted data line
 *   fields, fields_without_number
 *   mistakes    struct array (name, first_line, lines, explanation, fix),
 *               in line order
 *   advice      'reads_all', 'reads_part', 'no_counts' or 'nothing_to_read'
 *   reads_all   true where read_ascii_image(path) reads every number
 *   blocking, blocking_line          the mistake that prevents it ('' and 0)
 *   fields_per_line, data_line_count the suggested counts (0 and 0: none)
 *   numbers, numbers_read, numbers_left_out, left_out_from_line
 * Lines are counted from 1, 0 meaning none. A file that cannot be opened is
 * the error quor:openFailed. read_ascii_image.m holds the help.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "mex.h"

#include <quor_ascii_image_inspection.h>

#include "ascii_image_host.h"
#include "mex_arguments.h"

static const char *const mistake_fields[] = {"name", "first_line", "lines", "explanation", "fix"};

static mxArray *mistakes_array(const struct ascii_image_inspection *info) {
    const uint32_t count = info->mistake_count < ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY
                               ? info->mistake_count
                               : ASCII_IMAGE_INSPECTION_MISTAKE_CAPACITY;
    mxArray *mistakes = mxCreateStructMatrix(count, 1, 5, (const char **)mistake_fields);
    for (uint32_t k = 0; k < count; ++k) {
        const struct ascii_image_mistake *mistake = &info->mistakes[k];
        mxSetField(mistakes, k, "name", mxCreateString(ascii_image_mistake_name(mistake->kind)));
        mxSetField(mistakes, k, "first_line", mxCreateDoubleScalar((double)mistake->first_line));
        mxSetField(mistakes, k, "lines", mxCreateDoubleScalar((double)mistake->lines));
        mxSetField(mistakes, k, "explanation", mxCreateString(ascii_image_mistake_explanation(mistake->kind)));
        mxSetField(mistakes, k, "fix", mxCreateString(ascii_image_mistake_fix(mistake->kind)));
    }
    return mistakes;
}

/* Doubles hold the counts exactly up to 2^53. */
#define NAME(field) #field,
#define SET(field) mxSetField(result, 0, #field, mxCreateDoubleScalar((double)info.field));

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) {
        refuse("one argument is needed: info = inspect_ascii_image(path)");
    }
    if (nlhs > 1) {
        refuse("there is one result only, the struct");
    }
    char *path = path_argument(prhs[0]);
    struct ascii_image_inspection info;
    memset(&info, 0, sizeof info);
    info.struct_size = (uint32_t)sizeof info;
    if (inspect_ascii_image(path, &info) != ASCII_IMAGE_INSPECTION_OK) {
        char message[ASCII_IMAGE_HOST_MESSAGE_SIZE];
        ascii_image_host_failure_message(path, ASCII_IMAGE_OPEN_FAILED, 0, 0, message, sizeof message);
        mxFree(path);
        mexErrMsgIdAndTxt("quor:openFailed", "%s", message);
    }
    mxFree(path);
    const char *names[] = {ASCII_IMAGE_HOST_LINE_COUNTS(NAME) "mistakes",
                           "advice",
                           "reads_all",
                           "blocking",
                           "blocking_line",
                           "fields_per_line",
                           "data_line_count",
                           ASCII_IMAGE_HOST_NUMBER_COUNTS(NAME)};
    mxArray *result = mxCreateStructMatrix(1, 1, (int)(sizeof names / sizeof names[0]), names);
    ASCII_IMAGE_HOST_LINE_COUNTS(SET)
    ASCII_IMAGE_HOST_NUMBER_COUNTS(SET)
    mxSetField(result, 0, "mistakes", mistakes_array(&info));
    mxSetField(result, 0, "advice", mxCreateString(ascii_image_host_advice_name(info.advice)));
    mxSetField(result, 0, "reads_all", mxCreateLogicalScalar(info.advice == ASCII_IMAGE_ADVICE_READS_ALL));
    mxSetField(result, 0, "blocking", mxCreateString(ascii_image_mistake_name(info.blocking_kind)));
    mxSetField(result, 0, "blocking_line", mxCreateDoubleScalar((double)info.blocking_line));
    mxSetField(result, 0, "fields_per_line", mxCreateDoubleScalar((double)info.suggested_fields_per_line));
    mxSetField(result, 0, "data_line_count", mxCreateDoubleScalar((double)info.suggested_data_line_count));
    plhs[0] = result;
}
