// SPDX-License-Identifier: MIT
/* The arguments that read_ascii_image and inspect_ascii_image share, as
 * Octave's and MATLAB's MEX interfaces give them. Included once per MEX
 * file: each is a program of its own. */
#ifndef MEX_ARGUMENTS_H
#define MEX_ARGUMENTS_H

#include <stddef.h>

#include "mex.h"

/* Octave puts the function's name before the message, MATLAB's error report
 * names it on a line of its own: neither message repeats it. */
static inline void refuse(const char *message) { mexErrMsgIdAndTxt("quor:badArgument", "%s", message); }

/* The path as a byte string for the file open, in the host's character
 * encoding; mxFree releases it. */
static inline char *path_argument(const mxArray *argument) {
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

#endif /* MEX_ARGUMENTS_H */
