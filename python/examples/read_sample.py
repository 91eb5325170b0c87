# SPDX-License-Identifier: MIT
from quor_ascii_image import inspect, read_ascii_image

# The counts found in the file, by the library's own rules.
print(inspect("examples/sample.txt"))
values = read_ascii_image("examples/sample.txt")
print(values.shape)  # (fields, data lines): row j is field j
print(values[2].tolist())  # the last line has no third field: NaN

# The same counts given: 1 + 1 + 1 fields from each of 2 * 2 data lines.
values = read_ascii_image("examples/sample.txt", (1, 1, 1), (2, 2))

try:
    read_ascii_image("examples/sample.txt", (1, 1, 1), (3, 3))
except ValueError as error:  # an AsciiImageError too
    print(error.name, error.data_line)
