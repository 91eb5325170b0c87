// SPDX-License-Identifier: MIT
/* A Windows program linked the way MSVC links: by lld-link, against the
 * import library quor_ascii_image.lib and nothing of mingw-w64, with no C
 * runtime at all (kernel32.lib, for the output, is made from kernel32.def
 * beside this file). It reads sample.txt from the current folder and
 * prints one row per data line, as the other consumers do; the sample holds
 * whole numbers only, which is all it can print. */
#include "quor_ascii_image.h"

typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *bytes, unsigned long count,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

/* The C runtime defines it for every program that uses floating point. */
int _fltused;

enum { FIELDS = 1 + 1 + 1, LINES = 2 * 2, STD_OUTPUT_HANDLE = -11 };

static char *put_text(char *out, const char *text) {
    while (*text != '\0') {
        *out++ = *text++;
    }
    return out;
}

static char *put_value(char *out, double value) {
    if (value != value) {
        return put_text(out, "nan");
    }
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    const unsigned whole = (unsigned)value;
    if (value > 1e9 || (double)whole != value) {
        return put_text(out, "?"); /* no whole number: not the sample */
    }
    char digits[10];
    int count = 0;
    unsigned rest = whole;
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

void start(void) {
    volatile double not_a_number = 0.0;
    double values[FIELDS * LINES];
    for (int k = 0; k < FIELDS * LINES; ++k) {
        values[k] = not_a_number / not_a_number;
    }
    const int32_t status = read_ascii_image("sample.txt", 1, 1, 1, 2, 2, values);

    char text[256];
    char *out = text;
    if (status != ASCII_IMAGE_OK) {
        out = put_text(out, "read_ascii_image failed\n");
    } else {
        for (int line = 0; line < LINES; ++line) {
            for (int field = 0; field < FIELDS; ++field) { /* field j of line i is in plane j */
                if (field > 0) {
                    *out++ = ' ';
                }
                out = put_value(out, values[field * LINES + line]);
            }
            *out++ = '\n';
        }
    }
    unsigned long written = 0;
    WriteFile(GetStdHandle((unsigned long)STD_OUTPUT_HANDLE), text, (unsigned long)(out - text), &written, 0);
    ExitProcess(status == ASCII_IMAGE_OK ? 0 : 1);
}
