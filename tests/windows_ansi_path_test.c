// SPDX-License-Identifier: MIT
/*
 * The DLL opens a path given in the ANSI code page, also one that is not
 * ASCII: the Python module hands it str paths encoded that way ("mbcs").
 * The program makes a file with a wide (UTF-16) name holding an e with an
 * acute accent, writes that name in the ANSI code page and reads the file
 * by it. It then checks that the same name written as UTF-8 does not reach
 * the file unless the code page is UTF-8 itself: the encoding matters.
 *
 *   windows_ansi_path_test FOLDER
 */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "quor_ascii_image.h"

static int write_file(const wchar_t *name) {
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    static const char content[] = "# caf\xc3\xa9\n1 2\n3 4\n";
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content, (DWORD)(sizeof content - 1), &written, NULL);
    CloseHandle(file);
    return ok && written == sizeof content - 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        return 2;
    }
    wchar_t name[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, argv[1], -1, name, MAX_PATH - 16) == 0) {
        return 2;
    }
    wcscat(name, L"\\caf\u00e9.txt");
    if (!write_file(name)) {
        printf("cannot write the file\n");
        return 1;
    }

    char ansi[MAX_PATH * 4];
    BOOL lossy = FALSE;
    const UINT code_page = GetACP();
    const BOOL utf8 = code_page == CP_UTF8;
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi, NULL, utf8 ? NULL : &lossy) == 0 || lossy) {
        printf("code page %u has no spelling of the name\n", code_page);
        return 1;
    }
    double values[4] = {0};
    const int32_t status = read_ascii_image(ansi, 2, 0, 0, 2, 1, values);
    printf("code page %u: status %d, values %g %g %g %g\n", code_page, (int)status, values[0], values[1], values[2],
           values[3]);
    int failed = status != ASCII_IMAGE_OK || values[0] != 1 || values[1] != 3 || values[2] != 2 || values[3] != 4;

    char utf8_name[MAX_PATH * 4];
    if (!utf8 && WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8_name, sizeof utf8_name, NULL, NULL) != 0 &&
        read_ascii_image(utf8_name, 2, 0, 0, 2, 1, values) != ASCII_IMAGE_OPEN_FAILED) {
        printf("the UTF-8 spelling of the name opened the file too\n");
        failed = 1;
    }
    DeleteFileW(name);
    return failed;
}
