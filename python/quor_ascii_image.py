# SPDX-License-Identifier: MIT
"""Reads ASCII image files (plain-text numeric tables) into numpy arrays.

A ctypes binding of the quor_ascii_image shared library, standard library and
numpy only::

    values = read_ascii_image("examples/sample.txt", (1, 1, 1), (2, 2))

reads 1 + 1 + 1 fields from each of 2 * 2 data lines into an array of shape
(3, 4): row j holds field j of every data line, in file order. Slots that the
file does not supply keep the fill value (NaN unless asked otherwise). A
failure status becomes an AsciiImageError.

The library is looked up, in this order: the ``library`` argument (a path or
a file name for the platform's loader), the environment variable
QUOR_ASCII_IMAGE_LIBRARY, then the platform's loader by the library's file
name (libquor_ascii_image.so.1 on Linux, quor_ascii_image.dll on Windows).
Calls release the GIL and may run on many threads at once.
"""

import ctypes
import math
import operator
import os
import sys
import threading

import numpy

__all__ = [
    "ASCII_IMAGE_OK",
    "ASCII_IMAGE_OPEN_FAILED",
    "ASCII_IMAGE_NO_DATA_LINE",
    "ASCII_IMAGE_SHORT_FILE",
    "ASCII_IMAGE_MISSING_FIELD",
    "AsciiImageError",
    "LIBRARY_ENVIRONMENT_VARIABLE",
    "load_library",
    "read_ascii_image",
]

ASCII_IMAGE_OK = 0
ASCII_IMAGE_OPEN_FAILED = -1
ASCII_IMAGE_NO_DATA_LINE = -2
ASCII_IMAGE_SHORT_FILE = -3
ASCII_IMAGE_MISSING_FIELD = -4

LIBRARY_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_LIBRARY"

_STATUSES = {
    ASCII_IMAGE_OPEN_FAILED: ("ASCII_IMAGE_OPEN_FAILED", "the file cannot be opened for reading"),
    ASCII_IMAGE_NO_DATA_LINE: ("ASCII_IMAGE_NO_DATA_LINE", "the file ends before its first data line"),
    ASCII_IMAGE_SHORT_FILE: ("ASCII_IMAGE_SHORT_FILE", "the file has fewer data lines than asked for"),
    ASCII_IMAGE_MISSING_FIELD: ("ASCII_IMAGE_MISSING_FIELD", "a data line lacks a field before its last"),
}

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1

# int32_t read_ascii_image(const char *path, int32_t field_count_1,
#     int32_t field_count_2, int32_t field_count_3, int32_t extent_1,
#     int32_t extent_2, double *values), C calling convention everywhere.
_READ_ASCII_IMAGE = ctypes.CFUNCTYPE(
    ctypes.c_int32,
    ctypes.c_char_p,
    ctypes.c_int32,
    ctypes.c_int32,
    ctypes.c_int32,
    ctypes.c_int32,
    ctypes.c_int32,
    ctypes.POINTER(ctypes.c_double),
)

_loaded_lock = threading.Lock()
_loaded = {}  # library name or path -> (CDLL, read_ascii_image)


class AsciiImageError(Exception):
    """The library reported a failure for a file.

    Attributes:
        status: the negative status code (ASCII_IMAGE_OPEN_FAILED ...).
        name: the status's name, as in the C header.
        path: the file, as given.
        values: the array as the call left it; slots written before the
            failure keep their values, every other slot the fill value.
    """

    def __init__(self, status, path, values=None):
        self.status = status
        self.path = path
        self.values = values
        self.name, reason = _STATUSES.get(status, ("unknown status %d" % status, "the library gave no known status"))
        super().__init__("%s (%d) reading %r: %s" % (self.name, status, os.fsdecode(path), reason))

    def __reduce__(self):
        return (type(self), (self.status, self.path, self.values))


def _platform_file_name():
    if sys.platform == "win32":
        return "quor_ascii_image.dll"
    if sys.platform == "darwin":
        return "libquor_ascii_image.1.dylib"
    return "libquor_ascii_image.so.1"


def load_library(library=None):
    """Returns the library's read_ascii_image as a ctypes function.

    library: a path or file name (str, bytes or os.PathLike); None looks at
    QUOR_ASCII_IMAGE_LIBRARY, then asks the platform's loader for the
    library's file name. Each library is loaded once; OSError if it cannot be.
    """
    if library is None:
        library = os.environ.get(LIBRARY_ENVIRONMENT_VARIABLE) or _platform_file_name()
    name = os.fsdecode(library)
    with _loaded_lock:
        entry = _loaded.get(name)
        if entry is None:
            handle = ctypes.CDLL(name)
            try:
                function = _READ_ASCII_IMAGE(("read_ascii_image", handle))
            except AttributeError:
                raise OSError("%s has no function read_ascii_image" % name) from None
            entry = (handle, function)
            _loaded[name] = entry
    return entry[1]


def _encode_path(path):
    encoded = os.fsencode(path)
    # The library takes a zero-terminated name: a zero byte would silently
    # cut it short and open another file.
    if b"\0" in encoded:
        raise ValueError("embedded null byte in path %r" % (path,))
    return encoded


def _int32(value, what):
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError("%s is %d, outside the signed 32-bit range" % (what, value))
    return value


def _int32_arguments(values, count, padding, what):
    """count signed 32-bit integers from one integer or a sequence of at most
    count of them, padded with padding (which leaves the sum or product)."""
    try:
        items = [operator.index(values)]
    except TypeError:
        items = list(values)
        if not 1 <= len(items) <= count:
            raise ValueError("%s must hold 1 to %d integers, not %d" % (what, count, len(items))) from None
    items = [_int32(operator.index(item), what) for item in items]
    return items + [padding] * (count - len(items))


def read_ascii_image(path, field_counts, extents, fill=math.nan, library=None):
    """Reads the ASCII image file path into a new array of float64.

    field_counts: up to three integers whose sum is the number of fields
        taken from each data line (or one integer).
    extents: up to two integers whose product is the number of data lines
        read (or one integer).
    fill: the value of every slot that the file does not supply.
    library: where to find the library (see load_library).

    Returns a C-contiguous array of shape (fields, lines): row j holds field
    j of every data line. A sum or product of zero or less gives an empty
    array (the file must still have a data line). Raises AsciiImageError for
    a failure status, ValueError or TypeError for bad arguments and OSError
    when the library cannot be loaded.
    """
    encoded = _encode_path(path)
    counts = _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = _int32_arguments(extents, 2, 1, "extents")
    fields_per_line = _int32(sum(counts), "the sum of field_counts")
    data_line_count = _int32(math.prod(dimensions), "the product of extents")
    function = load_library(library)

    values = numpy.full((max(fields_per_line, 0), max(data_line_count, 0)), fill, dtype=numpy.float64)
    pointer = values.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if values.size else None
    status = function(encoded, *counts, *dimensions, pointer)
    if status != ASCII_IMAGE_OK:
        raise AsciiImageError(status, path, values)
    return values
