# SPDX-License-Identifier: MIT
"""The reading API: read_ascii_image, inspect and read_many."""

import concurrent.futures
import ctypes
import math
import operator
import os
import stat
import sys
import threading
from typing import AbstractSet, Any, Callable, Iterable, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

import numpy

from ._errors import (
    ASCII_IMAGE_MISSING_FIELD,
    ASCII_IMAGE_NO_DATA_LINE,
    ASCII_IMAGE_OK,
    ASCII_IMAGE_OPEN_FAILED,
    ASCII_IMAGE_OUT_OF_MEMORY,
    ASCII_IMAGE_SHORT_FILE,
    ASCII_IMAGE_UNSUPPORTED_COMPRESSION,
    AsciiImageContentError,
    AsciiImageCountsError,
    AsciiImageError,
    Planes,
    open_error,
    status_text,
    why_open_fails,
)
from ._inspection import AsciiImageInfo, Failure, inspect_file, inspect_with, locate_failure, locate_with
from . import _parallel
from ._library import LibraryName, load_library
from ._decompression import DecompressedFile, MissingDecompressor, open_decompressed
from ._sources import Functions, StreamSource, decompressed_stream, sources, stored_format

__all__ = ["inspect", "path_codec", "read_ascii_image", "read_many"]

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
    # A mapping or a set is iterable too, but its items are keys in no
    # given order: never counts.
    if (
        isinstance(values, (str, bytes, Mapping, AbstractSet))
        or not isinstance(values, Iterable)
        and not hasattr(values, "__index__")
    ):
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
    except OverflowError:  # an int beyond the largest double
        raise ValueError("fill is too large for a float64: %.40s..." % (fill,)) from None


def inspect(path: PathName, library: Optional[LibraryName] = None) -> AsciiImageInfo:
    """What the file holds, by the library's rules, as ``ascii_image_dump
    --inspect`` reports it (the same inspection library): its header, data
    and trailing lines, the fields per line, the likely mistakes in line
    order, and the counts that read it with what they leave out (see
    AsciiImageInfo). The file is read once, front to back.

    path: a file name, or a binary file object (io.BytesIO, an open file),
    read from its position on. A file compressed with gzip, xz, zstd or
    bzip2 (told by its first bytes) and a file object need the sources
    library (see load_library), which inspects their content.

    library: the reader library that calls are given, beside which the
    inspection library is looked for first; None finds it (see
    load_library).

    Raises FileNotFoundError, IsADirectoryError, PermissionError (or another
    OSError) when the file cannot be opened, ValueError when it has no data
    line, is not a regular file (a pipe or a device, which only counts
    given by the caller can read) or its compressed data is damaged; all
    but the pipe's are AsciiImageErrors. OSError when the inspection library
    cannot be loaded.
    """
    if _is_stream(path):
        functions = sources(library, required=True)
        assert functions is not None
        decompressed = _python_decompressed_stream(path, functions)
        with StreamSource(path if decompressed is None else decompressed, functions) as source:
            try:
                return _inspected(path, source.inspect, library, source)
            finally:
                if decompressed is not None:
                    decompressed.close()
    encoded = _encode_path(path)
    _refuse_all_but_regular_files(path)
    functions = _compressed_with(path, library)
    if functions is not None:
        decompressed = _python_decompressed(path, functions)
        if decompressed is not None:
            with decompressed, StreamSource(decompressed, functions) as source:
                return _inspected(path, source.inspect, library, source)
        inspect_file_of = functions.inspect_file
        return _inspected(path, lambda result: int(inspect_file_of(encoded, result)), library)
    info = inspect_file(encoded, library)
    if info is None:
        raise open_error(path, why_open_fails(_local_path(path)))
    if not info.first_data_line:
        raise AsciiImageContentError(ASCII_IMAGE_NO_DATA_LINE, path, detail=_NO_DATA_LINE)
    return info


def _inspected(
    path: Any, call: Callable[[Any], int], library: Optional[LibraryName], source: Optional[StreamSource] = None
) -> AsciiImageInfo:
    """The inspection by a sources library entry, or its failure."""
    status, info = inspect_with(call, library)
    if source is not None:
        source.raise_error()
    if status == ASCII_IMAGE_OPEN_FAILED:
        raise open_error(path, why_open_fails(_local_path(path)) if not _is_stream(path) else None)
    if status == ASCII_IMAGE_OUT_OF_MEMORY:
        raise MemoryError(status_text(status))
    if status != ASCII_IMAGE_OK:
        raise AsciiImageContentError(status, path)
    assert info is not None
    if not info.first_data_line:
        raise AsciiImageContentError(ASCII_IMAGE_NO_DATA_LINE, path, detail=_NO_DATA_LINE)
    return info


def _is_stream(path: object) -> bool:
    """A file object rather than a name: a bytes argument stays a path, as
    the os functions take it."""
    return not isinstance(path, (str, bytes, os.PathLike)) and hasattr(path, "read")


def _compressed_with(path: PathName, library: Optional[LibraryName]) -> Optional[Functions]:
    """The sources library, where the file is compressed and the library is
    installed; None for a plain file, which the reader reads itself."""
    functions = sources(library)
    if functions is None or stored_format(functions, _local_path(path))[0] == 0:
        return None
    return functions


def _python_decompressed_stream(stream: Any, functions: Functions) -> Optional[DecompressedFile]:
    """decompressed_stream, with the error of a format that neither the
    library nor this Python decompresses."""
    try:
        return decompressed_stream(stream, functions)
    except MissingDecompressor as error:
        raise AsciiImageContentError(ASCII_IMAGE_UNSUPPORTED_COMPRESSION, stream, detail=str(error)) from None


def _python_decompressed(path: PathName, functions: Functions) -> Optional[DecompressedFile]:
    """The compressed file's content decompressed by Python, where the
    sources library was built without decompressors (see _decompression);
    None where the library reads the file itself."""
    format, first = stored_format(functions, _local_path(path))
    try:
        return open_decompressed(_local_path(path), format, functions.read_buffer, first)
    except MissingDecompressor as error:
        raise AsciiImageContentError(ASCII_IMAGE_UNSUPPORTED_COMPRESSION, path, detail=str(error)) from None


def _refuse_all_but_regular_files(path: PathName) -> None:
    """Raises the open error of a file that cannot be opened, and ValueError
    for one that is not a regular file: its content could be read once
    only, and the inspection would consume what the read needs."""
    try:
        mode = os.stat(_local_path(path)).st_mode
    except OSError as error:
        raise open_error(path, error) from None
    except ValueError:  # a name this platform cannot hand to stat
        return
    if stat.S_ISDIR(mode):
        raise open_error(path, why_open_fails(_local_path(path)))
    if not stat.S_ISREG(mode):
        raise ValueError(
            "%r is not a regular file: its counts cannot be found without consuming it; give field_counts "
            "and extents" % (path,)
        )


def read_ascii_image(
    path: PathName,
    field_counts: Optional[Counts] = None,
    extents: Optional[Counts] = None,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
    threads: Optional[int] = None,
) -> Planes:
    """Reads the ASCII image file path into a new array of float64.

    field_counts: up to three integers whose sum is the number of fields
        taken from each data line (or one integer).
    extents: up to two integers whose product is the number of data lines
        read (or one integer).
    Without field_counts, the file is inspected first (see inspect) and read
    only when the inspection finds counts that read every number of its
    data lines; otherwise AsciiImageCountsError, a ValueError, names the
    line at fault and what to change in the file, as numpy.loadtxt refuses
    a ragged file: never an array of another shape than the file's. Without
    extents, the data lines are those up to and including the last one that
    holds a number.
    fill: the value of every slot that the file does not supply.
    library: the library to call, a path or file name; None finds it (see
        load_library).
    threads: how many threads read the file, in parts (the parallel
        library, found beside the reader library): None for as many as help
        for the file's size (one for a small file, or where the parallel
        library is missing), 1 for the calling thread alone. Every count
        gives the same values and the same errors.

    Returns a C-contiguous array of shape (fields, lines): row j holds field
    j of every data line. A sum or product of zero or less gives an empty
    array (the file must still have a data line).

    Raises FileNotFoundError, IsADirectoryError or PermissionError (another
    OSError where the system names another reason) when the file cannot be
    opened, ValueError when its content does not give the array (no data
    line, fewer data lines than asked for, a data line that lacks a field
    before its last: data_line and the message say which; or no counts read
    it whole); both kinds are also AsciiImageError. TypeError and ValueError
    for bad arguments, OSError when a library cannot be loaded.

    Counts that ask for more than a regular file of its size can hold (a
    line is at least one byte) fail without the array that a read would
    fill first: the error's values is None. The failure of a read of a pipe
    or a device is not located (its input is gone), and Ctrl-C ends the
    wait for its input.

    path may also be a binary file object (io.BytesIO, an open file, an
    fsspec file), read from its position on: by its bytes in memory where it
    exposes them, else by its readinto() or read() as the library asks for
    bytes; without counts it is inspected first, so it must then expose its
    bytes or be seekable. A file compressed with gzip, xz, zstd or bzip2
    (told by its first bytes, not its name), as a path or a file object, is
    read as its content in constant memory. Both need the sources library
    (see load_library); damaged compressed data raises ValueError
    (ASCII_IMAGE_CORRUPT_STREAM), and an exception of the file object is
    raised as it was.
    """
    if _is_stream(path):
        return _read_stream(path, field_counts, extents, fill, library)
    encoded = _encode_path(path)
    fill = _fill_value(fill)
    counts = None if field_counts is None else _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = None if extents is None else _int32_arguments(extents, 2, 1, "extents")
    if counts is None or dimensions is None:
        counts, dimensions = _found_counts(path, counts, dimensions, library)
    assert counts is not None and dimensions is not None
    chosen_counts: List[int] = counts
    chosen_dimensions: List[int] = dimensions
    fields_per_line, data_line_count = _shape(counts, dimensions)  # a bad shape fails before the library is loaded
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int) or threads < 1):
        raise ValueError("threads must be None or a whole number of 1 or more, not %r" % (threads,))
    function = load_library(library)
    found = _stat(path)
    regular = found is not None and stat.S_ISREG(found.st_mode)
    streamed = found is not None and not regular and not stat.S_ISDIR(found.st_mode)
    functions = _compressed_with(path, library) if regular else None
    decompressed = None if functions is None else _python_decompressed(path, functions)
    if decompressed is not None:
        with decompressed:
            return _read_stream(decompressed, chosen_counts, chosen_dimensions, fill, library, name=path)
    if functions is not None:
        locate_file = functions.locate_file
        values, status = _call(functions.read_file, encoded, chosen_counts, chosen_dimensions, fill)
        if status != ASCII_IMAGE_OK:
            raise _failure(
                status,
                path,
                encoded,
                values,
                fields_per_line,
                data_line_count,
                library,
                locate=lambda: locate_with(
                    lambda result: int(locate_file(encoded, fields_per_line, data_line_count, result))
                ),
            )
        return values
    if regular and not _can_fill(found.st_size, fields_per_line, data_line_count):  # type: ignore[union-attr]
        unfillable = _unfillable(path, encoded, fields_per_line, data_line_count, library)
        if unfillable is not None:
            raise unfillable
    if streamed:  # a pipe or a device, which may wait for ever for input
        values, status = _interruptible(_call, function, encoded, chosen_counts, chosen_dimensions, fill)
    elif regular and threads != 1:
        values, status = _call_in_parts(function, encoded, chosen_counts, chosen_dimensions, fill, threads, library)
    else:
        values, status = _call(function, encoded, counts, dimensions, fill)
    if status != ASCII_IMAGE_OK:
        raise _failure(
            status, path, encoded, values, fields_per_line, data_line_count, library, can_locate=not streamed
        )
    return values


def _stat(path: PathName) -> Optional[os.stat_result]:
    """What stat says of path; None where it fails (the read then fails to
    open it too, or opens what stat could not name)."""
    try:
        return os.stat(_local_path(path))
    except (OSError, ValueError):
        return None


# The most slots always given to a read, whatever the file can fill: the
# array of a small read that fails still shows what it wrote.
_ALWAYS_ALLOCATED_SLOTS = 8192


def _can_fill(size: int, fields_per_line: int, data_line_count: int) -> bool:
    """Whether a file of size bytes can hold the data lines a successful
    read with these counts takes: every line is at least one byte, and every
    field of a data line but its last one, which may be missing, too. So the
    array of a read that can succeed has at most 2 * size + 1 slots."""
    if fields_per_line <= 0 or data_line_count <= 0 or fields_per_line * data_line_count <= _ALWAYS_ALLOCATED_SLOTS:
        return True
    return data_line_count <= size + 1 and (fields_per_line - 1) * data_line_count <= size


def _unfillable(
    path: PathName, encoded: bytes, fields_per_line: int, data_line_count: int, library: Optional[LibraryName]
) -> Optional[Union[AsciiImageError, MemoryError]]:
    """The error of a read whose counts ask for more than the regular file
    can hold, found by the inspection library without the array a read
    would allocate and fill first (4 GiB for 2**29 lines of one field). None
    when the read is to decide after all: no inspection library, or a file
    that has grown since."""
    try:
        failure = locate_failure(encoded, fields_per_line, data_line_count, library)
    except OSError:
        return None
    if failure is None:
        return open_error(path, why_open_fails(_local_path(path)))
    if failure.status == ASCII_IMAGE_OK:
        return None
    return _failure(failure.status, path, encoded, None, fields_per_line, data_line_count, library, failure)


def _interruptible(call: Callable[..., Tuple[Planes, int]], *arguments: Any) -> Tuple[Planes, int]:
    """call(*arguments) on a thread of its own, waited for here in short
    steps, so that Ctrl-C ends the wait: a FIFO without writer blocks the
    library's open and read, which nothing interrupts. On KeyboardInterrupt the call
    goes on until its input ends; the array stays alive for it."""
    result: List[Tuple[Planes, int]] = []
    errors: List[BaseException] = []

    def run() -> None:
        try:
            result.append(call(*arguments))
        except BaseException as error:  # raised again on the caller's thread
            errors.append(error)

    worker = threading.Thread(target=run, name="quor_ascii_image read", daemon=True)
    worker.start()
    while worker.is_alive():
        worker.join(0.1)
    if errors:
        raise errors[0]
    return result[0]


def _found_counts(
    path: PathName, counts: Optional[List[int]], dimensions: Optional[List[int]], library: Optional[LibraryName]
) -> Tuple[List[int], List[int]]:
    """The counts that the caller left out, from the inspection: the
    suggested fields per line only where they read every number, the data
    lines wherever some data line holds a number."""
    return _counts_from(path, inspect(path, library), counts, dimensions)


def _counts_from(
    path: Any, info: AsciiImageInfo, counts: Optional[List[int]], dimensions: Optional[List[int]]
) -> Tuple[List[int], List[int]]:
    if counts is None:
        if not info.reads_all:
            raise _refusal(path, info)
        counts = [_int32(info.fields_per_line, "the suggested fields per line"), 0, 0]
    if dimensions is None:
        if info.data_lines == 0:
            raise _refusal(path, info)
        dimensions = [_int32(info.data_lines, "the data lines of the file"), 1]
    return counts, dimensions


def _refusal(path: PathName, info: AsciiImageInfo) -> AsciiImageCountsError:
    line = info.blocking_line or None
    data_line = None
    if line is not None and info.first_data_line and line >= info.first_data_line:
        data_line = line - info.first_data_line
    detail = info.why_not_all()
    if info.fields_per_line:
        detail += "; pass field_counts and extents to read it all the same"
    return AsciiImageCountsError(path, detail, line=line, data_line=data_line, info=info)


def _call(
    function: Callable[..., int], encoded: bytes, counts: List[int], dimensions: List[int], fill: float
) -> Tuple[Planes, int]:
    fields_per_line, data_line_count = _shape(counts, dimensions)
    values = numpy.full((max(fields_per_line, 0), max(data_line_count, 0)), fill, dtype=numpy.float64)
    pointer = values.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if values.size else None
    return values, function(encoded, *counts, *dimensions, pointer)


def _call_in_parts(
    function: Callable[..., int],
    encoded: bytes,
    counts: List[int],
    dimensions: List[int],
    fill: float,
    threads: Optional[int],
    library: Optional[LibraryName],
) -> Tuple[Planes, int]:
    fields_per_line, data_line_count = _shape(counts, dimensions)
    values = _parallel.filled((max(fields_per_line, 0), max(data_line_count, 0)), fill, threads or 0)
    try:
        status = _parallel.read_in_parts(encoded, counts, dimensions, values, threads or 0, library)
    except OSError:
        if threads is not None:  # asked for by count: the library must be there
            raise
        return _call(function, encoded, counts, dimensions, fill)
    return values, status


def iter_ascii_image_blocks(
    path: PathName,
    field_counts: Optional[Counts],
    extents: Optional[Counts],
    lines_per_block: int,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
    threads: Optional[int] = None,
) -> Iterator[Tuple[int, Planes]]:
    """Reads the regular file path block by block: yields (first_line,
    planes) for each run of lines_per_block data lines (the last one
    shorter), planes an array of shape (fields, lines in the block) holding
    what read_ascii_image would hold in columns first_line onwards. Memory
    is bounded by the block, not by the file: a file larger than memory is
    read whole this way.

    The file is planned first (its parts learnt on threads threads, None for
    every processor): a file whose read would fail raises the same error as
    read_ascii_image, before the first block for a missing file or one
    without data lines, and at the block that reaches the failing line
    otherwise (the blocks before it yielded as usual). field_counts and
    extents as for read_ascii_image (None: found by the inspection).
    ValueError for a file that is no regular file."""
    encoded = _encode_path(path)
    fill = _fill_value(fill)
    lines_per_block = _integer(lines_per_block, "lines_per_block")
    if lines_per_block < 1 or lines_per_block > 2**31 - 1:
        raise ValueError("lines_per_block must be from 1 to 2**31 - 1, not %d" % lines_per_block)
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int) or threads < 1):
        raise ValueError("threads must be None or a whole number of 1 or more, not %r" % (threads,))
    counts = None if field_counts is None else _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = None if extents is None else _int32_arguments(extents, 2, 1, "extents")
    if counts is None or dimensions is None:
        counts, dimensions = _found_counts(path, counts, dimensions, library)
    fields_per_line, data_line_count = _shape(counts, dimensions)
    _refuse_all_but_regular_files(path)
    load_library(library)
    return _blocks(path, encoded, counts, dimensions, lines_per_block, fill, library, threads or 0)


def _blocks(
    path: PathName,
    encoded: bytes,
    counts: List[int],
    dimensions: List[int],
    lines_per_block: int,
    fill: float,
    library: Optional[LibraryName],
    threads: int,
) -> Iterator[Tuple[int, Planes]]:
    fields_per_line, data_line_count = _shape(counts, dimensions)
    plan = _parallel.plan_parts(encoded, counts, dimensions, threads, library)
    empty = numpy.full((max(fields_per_line, 0), 0), fill, dtype=numpy.float64)
    if plan.status not in (ASCII_IMAGE_OK, ASCII_IMAGE_SHORT_FILE, ASCII_IMAGE_MISSING_FIELD):
        raise _failure(plan.status, path, encoded, empty, fields_per_line, data_line_count, library)
    for first, count in _parallel.block_starts(plan, lines_per_block):
        block, status = _parallel.read_block(encoded, plan, first, count, fill, library)
        if status != ASCII_IMAGE_OK:
            raise _failure(status, path, encoded, block, fields_per_line, data_line_count, library)
        yield first, block


def _shape(counts: List[int], dimensions: List[int]) -> Tuple[int, int]:
    """fields_per_line and data_line_count, which must be 32-bit too."""
    return (
        _int32(sum(counts), "the sum of field_counts"),
        _int32(math.prod(dimensions), "the product of extents"),
    )


def _read_stream(
    stream: Any,
    field_counts: Optional[Counts],
    extents: Optional[Counts],
    fill: float,
    library: Optional[LibraryName],
    name: Optional[PathName] = None,
) -> Planes:
    """read_ascii_image of a binary file object, by the sources library;
    errors name name (the file that the stream decompresses), else the
    stream."""
    if name is None:
        functions = sources(library, required=True)
        assert functions is not None
        decompressed = _python_decompressed_stream(stream, functions)
        if decompressed is not None:
            with decompressed:
                return _read_stream(decompressed, field_counts, extents, fill, library, name=stream)
    fill = _fill_value(fill)
    counts = None if field_counts is None else _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = None if extents is None else _int32_arguments(extents, 2, 1, "extents")
    with StreamSource(stream, sources(library, required=True)) as source:  # type: ignore[arg-type]
        if counts is None or dimensions is None:
            if not source.rewind():
                raise ValueError(
                    "the file object can be read once only (it cannot seek), so its counts cannot be found "
                    "without consuming it; give field_counts and extents"
                )
            info = _inspected(stream if name is None else name, source.inspect, library, source)
            source.rewind()
            counts, dimensions = _counts_from(stream if name is None else name, info, counts, dimensions)
        fields_per_line, data_line_count = _shape(counts, dimensions)
        values = numpy.full((max(fields_per_line, 0), max(data_line_count, 0)), fill, dtype=numpy.float64)
        pointer = values.ctypes.data_as(ctypes.POINTER(ctypes.c_double)) if values.size else None
        status = source.read(counts, dimensions, pointer)
        source.raise_error()
        if status == ASCII_IMAGE_OK:
            return values
        can_locate = status in (ASCII_IMAGE_MISSING_FIELD, ASCII_IMAGE_SHORT_FILE) and source.rewind()
        raise _failure(
            status,
            stream if name is None else name,
            b"",
            values,
            fields_per_line,
            data_line_count,
            library,
            can_locate=can_locate,
            locate=lambda: locate_with(lambda result: source.locate(fields_per_line, data_line_count, result)),
        )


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
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=max_workers)
    futures = []
    try:
        futures = [pool.submit(read_ascii_image, path, field_counts, extents, fill, library) for path in paths]
        concurrent.futures.wait(futures)
    except BaseException:
        # Ctrl-C: the reads not begun are dropped, not waited for (as
        # shutdown's cancel_futures does, which Python 3.8 lacks).
        for future in futures:
            future.cancel()
        pool.shutdown(wait=False)
        raise
    pool.shutdown()
    return [future.result() for future in futures]


def _failure(
    status: int,
    path: PathName,
    encoded: bytes,
    values: Optional[Planes],
    fields_per_line: int,
    data_line_count: int,
    library: Optional[LibraryName],
    failure: Optional[Failure] = None,
    can_locate: bool = True,
    locate: Optional[Callable[[], Optional[Failure]]] = None,
) -> Union[AsciiImageError, MemoryError]:
    """The exception for a failure status, with what the file shows about
    it: the operating system's reason for an open failure, the data line at
    fault for the others, found by the inspection library (failure, when
    already located; else located now where can_locate: a pipe's or a
    device's input is gone once read, and opening a FIFO again would wait
    for a writer that has left, so their failures keep the status alone)."""
    if status == ASCII_IMAGE_OPEN_FAILED:
        return open_error(path, why_open_fails(_local_path(path)) if can_locate else None, values)
    if status == ASCII_IMAGE_NO_DATA_LINE:
        return AsciiImageContentError(status, path, values, detail=_NO_DATA_LINE)
    if status == ASCII_IMAGE_OUT_OF_MEMORY:
        return MemoryError(status_text(status))
    if status not in (ASCII_IMAGE_MISSING_FIELD, ASCII_IMAGE_SHORT_FILE):  # a damaged stream: nothing to locate
        return AsciiImageContentError(status, path, values)
    if failure is None and can_locate:
        try:
            if locate is None:
                failure = locate_failure(encoded, fields_per_line, data_line_count, library)
            else:
                failure = locate()
        except OSError:  # no inspection library: the status alone
            failure = None
    if failure is None or failure.status != status:  # the file changed since
        return AsciiImageContentError(status, path, values)
    return AsciiImageContentError(
        status, path, values, data_line=failure.data_line, detail=failure_text(failure, data_line_count)
    )


def failure_text(failure: Failure, data_line_count: int) -> str:
    """The data line at fault in a failed read, in the words that
    ascii_image_dump uses too."""
    if failure.status == ASCII_IMAGE_MISSING_FIELD:
        fields_per_line = failure.fields_needed + 1
        return "line %d of the file has %d field%s, and a read of %d field%s per line needs %d on every data line" \
            " (all but the last)" % (
                failure.line,
                failure.fields,
                "" if failure.fields == 1 else "s",
                fields_per_line,
                "" if fields_per_line == 1 else "s",
                failure.fields_needed,
            )
    first = failure.line - failure.data_line
    where = (
        "line %d of the file" % first
        if failure.data_line == 1
        else "lines %d to %d of the file" % (first, failure.line - 1)
    )
    return "the file ends after %d data line%s (%s), and %d were asked for" % (
        failure.data_line,
        "" if failure.data_line == 1 else "s",
        where,
        data_line_count,
    )


_NO_DATA_LINE = status_text(ASCII_IMAGE_NO_DATA_LINE)
