// SPDX-License-Identifier: MIT
// Reads an ASCII image of three fields and 2 x 2 data lines, prints one row
// per data line. Untouched slots keep their NaN.
#include <quor_ascii_image.h>

#include <cstdio>
#include <limits>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int fields = 1 + 1 + 1;
    const int lines = 2 * 2;
    std::vector<double> values(fields * lines, std::numeric_limits<double>::quiet_NaN());
    const int32_t status = read_ascii_image(argv[1], 1, 1, 1, 2, 2, values.data());
    if (status != ASCII_IMAGE_OK) {
        std::fprintf(stderr, "%s: read_ascii_image failed with status %d\n", argv[1], static_cast<int>(status));
        return 1;
    }
    for (int line = 0; line < lines; ++line) {
        for (int field = 0; field < fields; ++field) { // field j of line i is in plane j
            std::printf(field == 0 ? "%.17g" : " %.17g", values[field * lines + line]);
        }
        std::printf("\n");
    }
    return 0;
}
