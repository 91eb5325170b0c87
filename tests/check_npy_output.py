# SPDX-License-Identifier: MIT
"""numpy.load reads ascii_image_dump --format npy to the planes' bits:
shape (fields, lines), plane j in row j.

    python3 check_npy_output.py TOOL SAMPLE WORK_DIR [EMULATOR...]

A tool built for another processor runs under EMULATOR. A big-endian
build writes its own byte order, which the file's header names ('>f8'), so
the values are compared as doubles of this machine's order.
"""
import subprocess
import sys

try:
    import numpy
except ImportError:
    print("numpy is missing: skipped")
    sys.exit(77)

tool, sample, work = sys.argv[1:4]
emulator = sys.argv[4:]
path = work + "/planes.npy"
subprocess.run([*emulator, tool, "--format", "npy", "-o", path, sample, "3", "0", "0", "4", "1"], check=True)
values = numpy.load(path)
expected = numpy.array([[1, 2, 3, 4], [10, 20, 30, 40], [100, 200, 300, numpy.nan]])
assert values.dtype.kind == "f" and values.dtype.itemsize == 8 and values.shape == (3, 4), (values.dtype, values.shape)
assert values.astype(numpy.float64).tobytes() == expected.tobytes(), values
print("ok")
