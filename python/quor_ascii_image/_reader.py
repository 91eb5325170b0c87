# SPDX-License-Identifier: MIT
"""The reading API: read_ascii_image, inspect and read_many."""

import concurrent.futures
import ctypes
import math
import operator
import os
import sys
from typing import Callable, Iterable, List, Optional, Sequence, Tuple, Union

import numpy

from ._errors import (
    ASCII_IMAGE_MISSING_FIELD,
    ASCII_IMAGE_NO_DATA_LINE,
    ASCII_IMAGE_OK,
    ASCII_IMAGE_OPEN_FAILED,
    ASCII_IMAGE_SHORT_FILE,
    AsciiImageContentError,
    AsciiImageError,
    Planes,
    open_error,
    why_open_fails,
)
from ._inspection import AsciiImageInfo, ImageText, fields, inspect_file, open_text, suggest_fields_per_line
from ._library import LibraryName, load_library

__all__ = ["AsciiImageInfo", "inspect", "path_codec", "read_ascii_image", "read_many"]

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1

PathName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
# One integer, or a sequence of them.
Counts = Union[int, Sequence[int]]


def path_codec(platform: Optional[str] = None) -> Tuple[str, str]:
    """The codec and error handler that turn a str path into the bytes the
    library opens. On Windows the library opens files with CreateFileA,
    which takes the ANSI code page ("mbcs"); a name that has no spelling
    there cannot be opened and is an error, not a silently other name.
    Elsewhere the bytes are the file system's own, as os.fsencode gives.
    platform: a value of sys.platform; None for this one."""
    if (platform or sys.platform) == "win32":
        return ("mbcs", "strict")
    return (sys.getfilesystemencoding(), sys.getfilesystemencodeerrors())


def _encode_path(path: PathName) -> bytes:
    try:
        name = os.fspath(path)
    except TypeError:
        raise TypeError("path must be str, bytes or os.PathLike, not %s" % type(path).__name__) from None
    if isinstance(name, str):
        codec, errors = path_codec()
        try:
            encoded = name.encode(codec, errors)
        except UnicodeEncodeError as error:
            raise ValueError(
                "the file name %r has no spelling in the ANSI code page, in which the library opens files" % name
            ) from error
    else:
        encoded = name
    # The library takes a zero-terminated name: a zero byte would silently
    # cut it short and open another file.
    if b"\0" in encoded:
        raise ValueError("embedded null byte in path %r" % (path,))
    return encoded


def _local_path(path: PathName) -> PathName:
    """path as this process opens the same file the library opens: on
    Windows Python reads a bytes path as UTF-8, the DLL as the ANSI code
    page, so bytes are read back from the ANSI code page here."""
    name = os.fspath(path)
    if isinstance(name, bytes) and (sys.platform == "win32"):
        try:
            return name.decode(path_codec()[0])
        except UnicodeDecodeError:
            return path
    return path


def _int32(value: int, what: str) -> int:
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError("%s is %d, outside the signed 32-bit range" % (what, value))
    return value


def _integer(value: object, what: str) -> int:
    if isinstance(value, bool):
        raise TypeError("%s must be integers, not bool" % what)
    try:
        return operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError("%s must be integers, not %s (%r)" % (what, type(value).__name__, value)) from None


def _int32_arguments(values: Counts, count: int, padding: int, what: str) -> List[int]:
    """count signed 32-bit integers from one integer or a sequence of at most
    count of them, padded with padding (which leaves the sum or product)."""
    if isinstance(values, (str, bytes)) or not isinstance(values, Iterable) and not hasattr(values, "__index__"):
        raise TypeError(
            "%s must be an integer or a sequence of 1 to %d integers, not %s" % (what, count, type(values).__name__)
        )
    if hasattr(values, "__index__"):
        items = [_integer(values, what)]
    else:
        items = [_integer(item, what) for item in values]
        if not 1 <= len(items) <= count:
            raise ValueError("%s must hold 1 to %d integers, not %d" % (what, count, len(items)))
    items = [_int32(item, what) for item in items]
    return items + [padding] * (count - len(items))


def _fill_value(fill: object) -> float:
    if isinstance(fill, (str, bytes)):
        raise TypeError("fill must be a real number, not %s" % type(fill).__name__)
    try:
        return float(fill)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError("fill must be a real number, not %s" % type(fill).__name__) from None


def inspect(path: PathName) -> AsciiImageInfo:
    """What the file holds, by the library's rules: its header lines, the
    fields of its first data line, the data lines up to and including the
    last one that holds a number, and the data lines after that.

    Raises FileNotFoundError, IsADirectoryError, PermissionError (or another
    OSError) when the file cannot be opened, ValueError when it has no data
    line or is not a regular file; all but the last are AsciiImageErrors.
    """
    _encode_path(path)
    with _opened(path) as text:
        info = inspect_file(text)
    if info is None:
        raise AsciiImageContentError(ASCII_IMAGE_NO_DATA_LINE, path, detail=_NO_DATA_LINE)
    return info


def read_ascii_image(
    path: PathName,
    field_counts: Optional[Counts] = None,
    extents: Optional[Counts] = None,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
) -> Planes:
    """Reads the ASCII image file path into a new array of float64.

    field_counts: up to three integers whose sum is the number of fields
        taken from each data line (or one integer); None takes the fields
        of the first data line, or, where that count cannot read the file
        (the first data line has no field, or more than a later one), the
        count that ascii_image_dump --inspect suggests.
    extents: up to two integers whose product is the number of data lines
        read (or one integer); None takes the data lines up to and including
        the last one that holds a number (see inspect).
    fill: the value of every slot that the file does not supply.
    library: the library to call, a path or file name; None finds it (see
        load_library).

    Returns a C-contiguous array of shape (fields, lines): row j holds field
    j of every data line. A sum or product of zero or less gives an empty
    array (the file must still have a data line).

    Raises FileNotFoundError, IsADirectoryError or PermissionError (another
    OSError where the system names another reason) when the file cannot be
    opened, ValueError when its content does not give the array (no data
    line, fewer data lines than asked for, a data line that lacks a field
    before its last; data_line says which); both kinds are also
    AsciiImageError. TypeError and ValueError for bad arguments, OSError
    when the library cannot be loaded.
    """
    encoded = _encode_path(path)
    fill = _fill_value(fill)
    counts = None if field_counts is None else _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = None if extents is None else _int32_arguments(extents, 2, 1, "extents")
    fields_found = counts is None
    if counts is None or dimensions is None:
        info = inspect(path)
        if dimensions is None:
            dimensions = [info.data_lines, 1]
        if counts is None:
            counts = [info.fields_per_line, 0, 0]
            if info.fields_per_line == 0 and info.data_lines > 0:  # a blank or unmarked first line
                counts[0] = _suggested_fields_per_line(path, math.prod(dimensions))
    _shape(counts, dimensions)  # a bad shape fails before the library is loaded
    function = load_library(library)
    values, status = _call(function, encoded, counts, dimensions, fill)
    if status == ASCII_IMAGE_MISSING_FIELD and fields_found:
        # The first data line has more fields than some later line: take
        # the count --inspect suggests, with which every line reads.
        suggested = _suggested_fields_per_line(path, math.prod(dimensions))
        if suggested != counts[0]:
            counts = [suggested, 0, 0]
            values, status = _call(function, encoded, counts, dimensions, fill)
    if status != ASCII_IMAGE_OK:
        raise _failure(status, path, values, sum(counts), math.prod(dimensions), fill)
    return values


def _call(
    function: Callable[..., int], encoded: bytes, counts: List[int], dimensions: List[int], fill: float
) -> Tuple[Planes, int]:
    fields_per_line, data_line_count = _shape(counts, dimensions)
    values = numpy.full((max(fields_per_line, 0), max(data_line_count, 0)), fill, dtype=numpy.float64)
    pointer = values.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if values.size else None
    return values, function(encoded, *counts, *dimensions, pointer)


def _shape(counts: List[int], dimensions: List[int]) -> Tuple[int, int]:
    """fields_per_line and data_line_count, which must be 32-bit too."""
    return (
        _int32(sum(counts), "the sum of field_counts"),
        _int32(math.prod(dimensions), "the product of extents"),
    )


def _opened(path: PathName) -> ImageText:
    """The file mapped, or the AsciiImageOpenError that says why not."""
    try:
        return open_text(_local_path(path))
    except OSError as error:
        raise open_error(path, error) from None


def _suggested_fields_per_line(path: PathName, data_lines: int) -> int:
    with _opened(path) as text:
        return suggest_fields_per_line(text, data_lines)


def read_many(
    paths: Iterable[PathName],
    field_counts: Optional[Counts] = None,
    extents: Optional[Counts] = None,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
    max_workers: Optional[int] = None,
) -> List[Planes]:
    """read_ascii_image for every file of paths, on a pool of max_workers
    threads (None: as many as concurrent.futures chooses). The calls release
    the GIL, so the files are read side by side. Returns the arrays in the
    order of paths; the first file (in that order) that fails raises its
    error once every read has ended.

    Raises TypeError when paths is one path (a str, bytes or os.PathLike)
    rather than an iterable of them: a str would otherwise be read as its
    characters, each a file name."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError(
            "paths must be an iterable of paths, not one %s; read_many([path]) reads one file"
            % type(paths).__name__
        )
    paths = list(paths)
    load_library(library)  # a missing library fails once, here
    with concurrent.futures.ThreadPoolExecutor(max_workers=max_workers) as pool:
        futures = [pool.submit(read_ascii_image, path, field_counts, extents, fill, library) for path in paths]
        concurrent.futures.wait(futures)
    return [future.result() for future in futures]


def _failure(
    status: int, path: PathName, values: Planes, fields_per_line: int, data_line_count: int, fill: float
) -> AsciiImageError:
    """The exception for a failure status, with what the file shows about
    it: the operating system's reason for an open failure, the data line at
    fault for the others."""
    if status == ASCII_IMAGE_OPEN_FAILED:
        return open_error(path, why_open_fails(_local_path(path)), values)
    try:
        text = open_text(_local_path(path))
    except (OSError, ValueError):  # changed since, or not a regular file
        return AsciiImageContentError(status, path, values)
    with text:
        if status == ASCII_IMAGE_NO_DATA_LINE:
            return AsciiImageContentError(status, path, values, detail=_NO_DATA_LINE)
        header_lines, first_start, first_index = text.header()
        if header_lines < 0:  # the file changed since
            return AsciiImageContentError(status, path, values)
        if status == ASCII_IMAGE_SHORT_FILE:
            present = text.count_lines(first_start, text.end) - first_index
            detail = "the file has %d data lines after %d header lines, %d were asked for: data line %d is missing" % (
                present,
                header_lines,
                data_line_count,
                present,
            )
            return AsciiImageContentError(status, path, values, data_line=present, detail=detail)
        if status == ASCII_IMAGE_MISSING_FIELD:
            return _missing_field(text, path, values, fields_per_line, fill, first_start, first_index, header_lines)
    return AsciiImageContentError(status, path, values)


def _missing_field(
    text: ImageText,
    path: PathName,
    values: Planes,
    fields_per_line: int,
    fill: float,
    first_start: int,
    first_index: int,
    header_lines: int,
) -> AsciiImageError:
    # The call stopped at the line at fault and wrote nothing after it, so
    # the last column it wrote to is no later: start looking there.
    written = ~numpy.isnan(values) if math.isnan(fill) else values != fill
    columns = numpy.flatnonzero(written.any(axis=0))
    start, index, number = first_start, first_index, 0
    if columns.size and columns[-1] > 0 and first_index == 0:
        ahead = text.advance(first_start, int(columns[-1]))
        if ahead is not None:
            start, number = ahead, int(columns[-1])
    for number, line in text.data_lines(start, index, number):
        found = len(fields(line))
        if found < fields_per_line - 1:
            detail = "data line %d (line %d of the file) has %d field%s, %d or %d are needed" % (
                number,
                header_lines + number + 1,
                found,
                "" if found == 1 else "s",
                fields_per_line - 1,
                fields_per_line,
            )
            return AsciiImageContentError(ASCII_IMAGE_MISSING_FIELD, path, values, data_line=number, detail=detail)
    return AsciiImageContentError(ASCII_IMAGE_MISSING_FIELD, path, values)


_NO_DATA_LINE = "the file holds no data line: it is empty or each of its lines holds '*' or '#' (a header line)"
