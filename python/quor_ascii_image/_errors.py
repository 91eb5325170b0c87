# SPDX-License-Identifier: MIT
"""The exceptions of a failed read, and the status codes they stand for.

Every failure of a file is an AsciiImageError. A file that cannot be opened
is also an OSError, of the kind the operating system names
(FileNotFoundError, IsADirectoryError, PermissionError, ...), as for open();
a file whose content does not give the array asked for is also a ValueError,
as for numpy.loadtxt, and so is a file that a read without counts refuses
because no counts read every number of it.
"""

import errno as errno_codes
import os
from typing import Any, Optional, Tuple, Type

import numpy
import numpy.typing

__all__ = [
    "ASCII_IMAGE_OK",
    "ASCII_IMAGE_OPEN_FAILED",
    "ASCII_IMAGE_NO_DATA_LINE",
    "ASCII_IMAGE_SHORT_FILE",
    "ASCII_IMAGE_MISSING_FIELD",
    "ASCII_IMAGE_CORRUPT_STREAM",
    "ASCII_IMAGE_SOURCE_FAILED",
    "ASCII_IMAGE_OUT_OF_MEMORY",
    "ASCII_IMAGE_UNSUPPORTED_COMPRESSION",
    "AsciiImageError",
    "AsciiImageOpenError",
    "AsciiImageFileNotFoundError",
    "AsciiImageIsADirectoryError",
    "AsciiImagePermissionError",
    "AsciiImageContentError",
    "AsciiImageCountsError",
]

# The codes, names and texts of include/quor_ascii_image.h
# (ascii_image_status_name, ascii_image_status_text), word for word: the
# library's status helpers are static inline, so a host has no call that
# gives them. tests/status_text_test.cpp holds the two equal.
ASCII_IMAGE_OK = 0
ASCII_IMAGE_OPEN_FAILED = -1
ASCII_IMAGE_NO_DATA_LINE = -2
ASCII_IMAGE_SHORT_FILE = -3
ASCII_IMAGE_MISSING_FIELD = -4
# Those of include/quor_ascii_image_sources.h (ascii_image_source_status_name
# and _text), for compressed files and file objects.
ASCII_IMAGE_CORRUPT_STREAM = -5
ASCII_IMAGE_SOURCE_FAILED = -6
ASCII_IMAGE_OUT_OF_MEMORY = -7
ASCII_IMAGE_UNSUPPORTED_COMPRESSION = -10
# The parallel library's own (quor_ascii_image_parallel.h).
ASCII_IMAGE_FILE_CHANGED = -8
ASCII_IMAGE_NO_PARTS = -9

_STATUSES = {
    ASCII_IMAGE_OK: ("ASCII_IMAGE_OK", "every data line was read"),
    ASCII_IMAGE_OPEN_FAILED: ("ASCII_IMAGE_OPEN_FAILED", "the file could not be opened for reading"),
    ASCII_IMAGE_NO_DATA_LINE: (
        "ASCII_IMAGE_NO_DATA_LINE",
        "the file holds no data line (it is empty, or every line holds '#' or '*')",
    ),
    ASCII_IMAGE_SHORT_FILE: ("ASCII_IMAGE_SHORT_FILE", "the file ended before the last data line"),
    ASCII_IMAGE_MISSING_FIELD: ("ASCII_IMAGE_MISSING_FIELD", "a data line lacks a field before its last one"),
    ASCII_IMAGE_CORRUPT_STREAM: ("ASCII_IMAGE_CORRUPT_STREAM", "the compressed data is corrupt or cut short"),
    ASCII_IMAGE_SOURCE_FAILED: ("ASCII_IMAGE_SOURCE_FAILED", "the read function reported a failure"),
    ASCII_IMAGE_OUT_OF_MEMORY: ("ASCII_IMAGE_OUT_OF_MEMORY", "no memory was left to decompress the data"),
    ASCII_IMAGE_UNSUPPORTED_COMPRESSION: (
        "ASCII_IMAGE_UNSUPPORTED_COMPRESSION",
        "compressed with a format this build does not read",
    ),
    ASCII_IMAGE_FILE_CHANGED: ("ASCII_IMAGE_FILE_CHANGED", "the file changed while it was read in parts"),
    ASCII_IMAGE_NO_PARTS: ("ASCII_IMAGE_NO_PARTS", "the file cannot be read in parts"),
}


def status_text(status: int) -> str:
    """The one-line explanation of a status, as the C header words it."""
    return _STATUSES.get(status, ("", "unknown status"))[1]


Planes = numpy.typing.NDArray[numpy.float64]


class AsciiImageError(Exception):
    """The library reported a failure for a file, or a read without counts
    refused it (AsciiImageCountsError).

    Attributes:
        status: the negative status code (ASCII_IMAGE_OPEN_FAILED ...); None
            for an AsciiImageCountsError, which made no read.
        name: the status's name, as in the C header (None likewise).
        path: the file, as given.
        values: the array as the call left it (None when no call was made);
            slots written before the failure keep their values, every other
            slot the fill value.
        data_line: the data line at fault, counted from 0 as the array's
            columns are (None where no line is at fault or it is unknown).
        detail: what was found, in words.
    """

    status: Optional[int]
    name: Optional[str]

    def __init__(
        self,
        status: int,
        path: Any,
        values: Optional[Planes] = None,
        data_line: Optional[int] = None,
        detail: Optional[str] = None,
    ) -> None:
        self.status = status
        self.path = path
        self.values = values
        self.data_line = data_line
        self.detail = detail
        self.name, reason = _STATUSES.get(status, ("unknown status %d" % status, "the library gave no known status"))
        self.message = "%s (%d) reading %r: %s" % (self.name, status, _printable(path), detail or reason)
        super().__init__(self.message)

    def __str__(self) -> str:
        return self.message

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.status, self.path, self.values, self.data_line, self.detail))


class AsciiImageOpenError(AsciiImageError, OSError):
    """The file cannot be opened for reading; errno and strerror say why
    when the operating system does."""

    def __init__(
        self,
        status: int,
        path: Any,
        values: Optional[Planes] = None,
        data_line: Optional[int] = None,
        detail: Optional[str] = None,
        error_number: Optional[int] = None,
    ) -> None:
        AsciiImageError.__init__(self, status, path, values, data_line, detail)
        if error_number is not None:
            # errno, strerror and filename, as open() gives them
            OSError.__init__(self, error_number, os.strerror(error_number), path)
        else:
            self.filename = path

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.status, self.path, self.values, self.data_line, self.detail, self.errno))


class AsciiImageFileNotFoundError(AsciiImageOpenError, FileNotFoundError):
    """No file has that name."""


class AsciiImageIsADirectoryError(AsciiImageOpenError, IsADirectoryError):
    """The name is a directory's."""


class AsciiImagePermissionError(AsciiImageOpenError, PermissionError):
    """The file may not be read."""


class AsciiImageContentError(AsciiImageError, ValueError):
    """The file's content does not give the array asked for: it has no data
    line, fewer data lines than asked for, or a data line lacks a field."""


class AsciiImageCountsError(AsciiImageError, ValueError):
    """A read without counts found none that read every number of the file,
    as numpy.loadtxt refuses a ragged file rather than reshape it: the
    message names the line at fault and what to change in the file. No
    read was made (status and values are None).

    Attributes, besides those of AsciiImageError:
        line: the line of the file at fault (from 1), or None.
        info: the inspection (an AsciiImageInfo), whose suggested counts
            read what can be read; pass them as field_counts and extents to
            read that part anyway.
    """

    def __init__(
        self, path: Any, detail: str, line: Optional[int] = None, data_line: Optional[int] = None, info: Any = None
    ) -> None:
        self.message = "reading %r without counts: %s" % (_printable(path), detail)
        Exception.__init__(self, self.message)
        self.status = None
        self.name = None
        self.path = path
        self.values = None
        self.data_line = data_line
        self.line = line
        self.detail = detail
        self.info = info

    def __reduce__(self) -> Tuple[Any, ...]:
        return (type(self), (self.path, self.detail, self.line, self.data_line, self.info))


_OPEN_ERRORS = {
    errno_codes.ENOENT: AsciiImageFileNotFoundError,
    errno_codes.EISDIR: AsciiImageIsADirectoryError,
    errno_codes.EACCES: AsciiImagePermissionError,
    errno_codes.EPERM: AsciiImagePermissionError,
}


def open_error(path: Any, os_error: Optional[OSError], values: Optional[Planes] = None) -> AsciiImageOpenError:
    """The AsciiImageOpenError for path, of the kind that os_error (what the
    operating system said when the file was opened here) names."""
    error_number = os_error.errno if os_error is not None else None
    kind: Type[AsciiImageOpenError] = _OPEN_ERRORS.get(error_number, AsciiImageOpenError)  # type: ignore[arg-type]
    detail = "%s (errno %d)" % (os_error.strerror, error_number) if os_error is not None and error_number else None
    return kind(ASCII_IMAGE_OPEN_FAILED, path, values, detail=detail, error_number=error_number)


def why_open_fails(path: Any) -> Optional[OSError]:
    """What the operating system says when path is opened for reading here:
    an OSError, or None when it opens (as a file, not a directory)."""
    try:
        handle = os.open(path, os.O_RDONLY)
    except OSError as error:
        return error
    except (TypeError, ValueError):
        return None
    try:
        if os.path.isdir(path):
            return IsADirectoryError(errno_codes.EISDIR, os.strerror(errno_codes.EISDIR), path)
    finally:
        os.close(handle)
    return None


def _printable(path: Any) -> str:
    try:
        return os.fsdecode(path)
    except (TypeError, ValueError):
        return repr(path)
