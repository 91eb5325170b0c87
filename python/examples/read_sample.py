# SPDX-License-Identifier: MIT
from quor_ascii_image import inspect, read_ascii_image

# What the file holds, by the library's own rules, and its likely mistakes.
info = inspect("examples/sample.txt")
print(info.header_lines, info.data_lines, info.shape, info.advice.name)
for mistake in info.mistakes:
    print("line %d: %s (%s)" % (mistake.first_line, mistake.name, mistake.fix))

# Without counts a file is read only when some counts read all its numbers:
# line 4 holds 4 numbers but line 6 only 2 fields, so the read says why not.
try:
    read_ascii_image("examples/sample.txt")
except ValueError as error:  # an AsciiImageCountsError
    print("refused at line", error.line)

# The counts given: 1 + 1 + 1 fields from each of 2 * 2 data lines.
values = read_ascii_image("examples/sample.txt", (1, 1, 1), (2, 2))
print(values.shape)  # (fields, data lines): row j is field j
print(values[2].tolist())  # the last line has no third field: NaN

try:
    read_ascii_image("examples/sample.txt", (1, 1, 1), (3, 3))
except ValueError as error:  # an AsciiImageError too
    print(error.name, error.data_line)
