# SPDX-License-Identifier: MIT
"""The reading API: read_ascii_image, its status codes and AsciiImageError."""

import ctypes
import math
import operator
import os
from typing import List, Optional, Sequence, Union

import numpy

from ._library import LibraryName, load_library

__all__ = [
    "ASCII_IMAGE_OK",
    "ASCII_IMAGE_OPEN_FAILED",
    "ASCII_IMAGE_NO_DATA_LINE",
    "ASCII_IMAGE_SHORT_FILE",
    "ASCII_IMAGE_MISSING_FIELD",
    "AsciiImageError",
    "read_ascii_image",
]

ASCII_IMAGE_OK = 0
ASCII_IMAGE_OPEN_FAILED = -1
ASCII_IMAGE_NO_DATA_LINE = -2
ASCII_IMAGE_SHORT_FILE = -3
ASCII_IMAGE_MISSING_FIELD = -4

_STATUSES = {
    ASCII_IMAGE_OPEN_FAILED: ("ASCII_IMAGE_OPEN_FAILED", "the file cannot be opened for reading"),
    ASCII_IMAGE_NO_DATA_LINE: ("ASCII_IMAGE_NO_DATA_LINE", "the file ends before its first data line"),
    ASCII_IMAGE_SHORT_FILE: ("ASCII_IMAGE_SHORT_FILE", "the file has fewer data lines than asked for"),
    ASCII_IMAGE_MISSING_FIELD: ("ASCII_IMAGE_MISSING_FIELD", "a data line lacks a field before its last"),
}

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1

PathName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
# One integer, or a sequence of them.
Counts = Union[int, Sequence[int]]


class AsciiImageError(Exception):
    """The library reported a failure for a file.

    Attributes:
        status: the negative status code (ASCII_IMAGE_OPEN_FAILED ...).
        name: the status's name, as in the C header.
        path: the file, as given.
        values: the array as the call left it; slots written before the
            failure keep their values, every other slot the fill value.
    """

    def __init__(self, status: int, path: PathName, values: Optional[numpy.ndarray] = None) -> None:
        self.status = status
        self.path = path
        self.values = values
        self.name, reason = _STATUSES.get(status, ("unknown status %d" % status, "the library gave no known status"))
        super().__init__("%s (%d) reading %r: %s" % (self.name, status, os.fsdecode(path), reason))

    def __reduce__(self):
        return (type(self), (self.status, self.path, self.values))


def _encode_path(path: PathName) -> bytes:
    encoded = os.fsencode(path)
    # The library takes a zero-terminated name: a zero byte would silently
    # cut it short and open another file.
    if b"\0" in encoded:
        raise ValueError("embedded null byte in path %r" % (path,))
    return encoded


def _int32(value: int, what: str) -> int:
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError("%s is %d, outside the signed 32-bit range" % (what, value))
    return value


def _int32_arguments(values: Counts, count: int, padding: int, what: str) -> List[int]:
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


def read_ascii_image(
    path: PathName,
    field_counts: Counts,
    extents: Counts,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
) -> numpy.ndarray:
    """Reads the ASCII image file path into a new array of float64.

    field_counts: up to three integers whose sum is the number of fields
        taken from each data line (or one integer).
    extents: up to two integers whose product is the number of data lines
        read (or one integer).
    fill: the value of every slot that the file does not supply.
    library: the library to call, a path or file name; None finds it (see
        load_library).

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
