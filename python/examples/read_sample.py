# SPDX-License-Identifier: MIT
from quor_ascii_image import AsciiImageError, read_ascii_image

# 1 + 1 + 1 fields from each of 2 * 2 data lines: row j is field j.
values = read_ascii_image("examples/sample.txt", (1, 1, 1), (2, 2))
print(values.shape)
print(values[2].tolist())  # the last line has no third field: NaN

try:
    read_ascii_image("examples/sample.txt", (1, 1, 1), (3, 3))
except AsciiImageError as error:
    print(error.name, error.status)
