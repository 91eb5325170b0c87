# SPDX-License-Identifier: MIT
"""numpy.load reads ascii_image_dump --format npy to the planes' bits:
shape (fields, lines), plane j in row j.

    python3 check_npy_output.py TOOL SAMPLE WORK_DIR
"""
import subprocess
import sys

try:
    import numpy
except ImportError:
    print("numpy is missing: skipped")
    sys.exit(77)

tool, sample, work = sys.argv[1:4]
path = work + "/planes.npy"
subprocess.run([tool, "--format", "npy", "-o", path, sample, "3", "0", "0", "4", "1"], check=True)
values = numpy.load(path)
expected = numpy.array([[1, 2, 3, 4], [10, 20, 30, 40], [100, 200, 300, numpy.nan]])
assert values.dtype == numpy.float64 and values.shape == (3, 4), (values.dtype, values.shape)
assert values.tobytes() == expected.tobytes(), values
print("ok")
