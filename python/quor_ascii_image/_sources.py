# SPDX-License-Identifier: MIT
"""Compressed files and file objects, read by the sources library
(quor_ascii_image_sources, include/quor_ascii_image_sources.h) through
ctypes: the reader's own objects fed from a gzip, xz, zstd or bzip2 file
(told by its first bytes), from bytes in memory or from a Python file
object. This module reads no content itself; it hands the library a file
object's bytes where the object exposes them (io.BytesIO's getbuffer()),
else a read function that the library calls as it needs bytes (for a
long compressed content, from the thread that decompresses it, one call at
a time). ctypes releases the GIL for the library's call and takes it again
for each call of the read function, on whichever thread.
"""

import ctypes
import dataclasses
import io
from typing import Any, List, Optional, Tuple

import numpy

from ._decompression import CorruptStream, DecompressedFile, open_decompressed
from ._library import LibraryName, load_sources_library

__all__ = ["StreamSource", "decompressed_stream", "stored_format", "sources"]

# int64_t read(void *context, void *buffer, size_t capacity)
_READ_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int64, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
_COUNTS = (ctypes.c_int32,) * 5
_VALUES = ctypes.POINTER(ctypes.c_double)
_PLAIN_TEXT = 0
_SIGNATURE_SIZE = 10
# ASCII_IMAGE_SOURCE_FAILED and ASCII_IMAGE_CORRUPT_STREAM.
_SOURCE_FAILED = -6
_CORRUPT_STREAM = -5


@dataclasses.dataclass(frozen=True)
class Functions:
    read_file: Any
    read_buffer: Any
    read_callback: Any
    inspect_file: Any
    inspect_buffer: Any
    inspect_callback: Any
    locate_file: Any
    locate_buffer: Any
    locate_callback: Any
    content_format: Any


def _bind(handle: ctypes.CDLL, library: str) -> Functions:
    def function(name: str, *arguments: Any) -> Any:
        try:
            return ctypes.CFUNCTYPE(ctypes.c_int32, *arguments)((name, handle))
        except AttributeError:
            raise OSError("%s has no function %s" % (library, name)) from None

    pointer, size, locate = ctypes.c_void_p, ctypes.c_size_t, (ctypes.c_int64, ctypes.c_int64, ctypes.c_void_p)
    return Functions(
        read_file=function("read_ascii_image_file", ctypes.c_char_p, *_COUNTS, _VALUES),
        read_buffer=function("read_ascii_image_buffer", pointer, size, *_COUNTS, _VALUES),
        read_callback=function("read_ascii_image_callback", _READ_FUNCTION, pointer, *_COUNTS, _VALUES),
        inspect_file=function("inspect_ascii_image_file", ctypes.c_char_p, pointer),
        inspect_buffer=function("inspect_ascii_image_buffer", pointer, size, pointer),
        inspect_callback=function("inspect_ascii_image_callback", _READ_FUNCTION, pointer, pointer),
        locate_file=function("locate_ascii_image_failure_file", ctypes.c_char_p, *locate),
        locate_buffer=function("locate_ascii_image_failure_buffer", pointer, size, *locate),
        locate_callback=function("locate_ascii_image_failure_callback", _READ_FUNCTION, pointer, *locate),
        content_format=function("ascii_image_content_format", pointer, size),
    )


def sources(library: Optional[LibraryName] = None, required: bool = False) -> Optional[Functions]:
    """The sources library's functions; None where it is not installed,
    unless required (then its LibraryNotFoundError)."""
    try:
        functions: Functions = load_sources_library(_bind, library)
    except OSError:
        if required:
            raise
        return None
    return functions


def stored_format(functions: Functions, local_path: Any) -> Tuple[int, bytes]:
    """How the file is stored (ascii_image_content_format: 0 for plain
    text) and its first bytes, which tell it."""
    try:
        with open(local_path, "rb") as file:
            first = file.read(_SIGNATURE_SIZE)
    except (OSError, ValueError):
        return (_PLAIN_TEXT, b"")
    return (int(functions.content_format(first, len(first))), first)


def _exposed_bytes(stream: Any) -> Optional[memoryview]:
    """The bytes from the stream's position on, where it holds them in
    memory (io.BytesIO); None where it does not."""
    getbuffer = getattr(stream, "getbuffer", None)
    if getbuffer is None:
        return None
    try:
        whole = memoryview(getbuffer())
        position = stream.tell()
    except (OSError, ValueError, TypeError, AttributeError):
        return None
    return whole.cast("B")[position:]


class _Prefixed(io.RawIOBase):
    """A one-way stream whose first bytes were read to tell its format:
    those bytes, then the rest of the stream."""

    def __init__(self, first: bytes, stream: Any) -> None:
        super().__init__()
        self._first = first
        self._stream = stream

    def readable(self) -> bool:
        return True

    def readinto(self, buffer: Any) -> Optional[int]:
        if self._first:
            count = min(len(buffer), len(self._first))
            buffer[:count] = self._first[:count]
            self._first = self._first[count:]
            return count
        readinto = getattr(self._stream, "readinto", None)
        if readinto is not None:
            return readinto(buffer)  # type: ignore[no-any-return]
        data = self._stream.read(len(buffer))
        if data is None:
            return None
        buffer[: len(data)] = data
        return len(data)


def _first_bytes(stream: Any) -> Tuple[bytes, Any]:
    """The stream's first bytes, enough to tell its format, and the stream
    to read from its start: itself, sought back where it can seek."""
    if stream.seekable():
        start = stream.tell()
        first = stream.read(_SIGNATURE_SIZE)
        stream.seek(start)
        return (bytes(first or b""), stream)
    first = b""
    while len(first) < _SIGNATURE_SIZE:
        chunk = stream.read(_SIGNATURE_SIZE - len(first))
        if not chunk:
            break
        first += bytes(chunk)
    return (first, _Prefixed(first, stream))


def decompressed_stream(stream: Any, functions: Functions) -> Optional[Any]:
    """The file object to read in place of stream, where its content is
    compressed in a format the library cannot decompress (or must not:
    see _decompression): its content, decompressed by Python. None where
    the stream is to be read as it is. A one-way stream's first bytes are
    read to tell its format: it is then always replaced, by one that gives
    them back."""
    if isinstance(stream, io.TextIOBase) or not callable(getattr(stream, "read", None)):
        return None  # StreamSource refuses it
    view = _exposed_bytes(stream)
    if view is not None:
        first = bytes(view[:_SIGNATURE_SIZE])
        source: Any = io.BytesIO(view)
        rewindable = True
    else:
        try:
            rewindable = stream.seekable() and stream.tell() == 0
        except (OSError, AttributeError, ValueError):
            rewindable = False
        try:
            first, source = _first_bytes(stream)
        except (AttributeError, io.UnsupportedOperation):
            return None
    format = int(functions.content_format(first, len(first)))
    decompressed = None
    if format != _PLAIN_TEXT:
        decompressed = open_decompressed(source, format, functions.read_buffer, first, rewindable)
    if decompressed is None and source is not stream and view is None:
        return source
    return decompressed


class StreamSource:
    """A file object as a source of the library's calls: its bytes in
    memory, or a read function over it. Text streams are refused: the
    library reads bytes."""

    def __init__(self, stream: Any, functions: Functions) -> None:
        if isinstance(stream, io.TextIOBase):
            raise TypeError("the file object must be binary (opened with 'rb'), not a text stream")
        if not callable(getattr(stream, "read", None)):
            raise TypeError("path must be str, bytes, os.PathLike or a binary file object")
        self._stream = stream
        self._functions = functions
        self._view = _exposed_bytes(stream)
        self._start: Optional[int] = None
        self.errors: List[BaseException] = []
        self._bytes: Optional[Any] = None
        if self._view is None:
            try:
                self._start = stream.tell() if stream.seekable() else None
            except (OSError, AttributeError, ValueError):
                self._start = None
            self._read = _READ_FUNCTION(self._read_into)
        else:
            # Read-only bytes too: numpy gives their address.
            self._bytes = numpy.frombuffer(self._view, dtype=numpy.uint8)

    def close(self) -> None:
        if self._view is not None:
            self._bytes = None
            self._view.release()
            self._view = None

    def __enter__(self) -> "StreamSource":
        return self

    def __exit__(self, *_: Any) -> None:
        self.close()

    def _read_into(self, _context: Any, buffer: int, capacity: int) -> int:
        try:
            target = (ctypes.c_char * capacity).from_address(buffer)
            readinto = getattr(self._stream, "readinto", None)
            if readinto is not None:
                count = readinto(memoryview(target).cast("B"))
            else:
                data = self._stream.read(capacity)
                if not isinstance(data, (bytes, bytearray, memoryview)):
                    raise TypeError("the file object's read() gave %s, not bytes" % type(data).__name__)
                count = len(data)
                ctypes.memmove(target, bytes(data), count)
            if count is None:
                raise BlockingIOError("the file object has no bytes ready (a non-blocking stream)")
            return int(count)
        except BaseException as error:  # raised again on the caller's side, after the call
            self.errors.append(error)
            return -1

    def _source(self) -> Tuple[Optional[int], int]:
        """The address and size of the bytes in memory."""
        assert self._bytes is not None
        return (self._bytes.ctypes.data if self._bytes.size else None, int(self._bytes.size))

    def _status_of(self, status: int) -> int:
        """Damaged data of a stream that decompresses as it is read
        (CorruptStream) is the library's ASCII_IMAGE_CORRUPT_STREAM where
        it ended the call; past the call's last byte, read ahead of it, it
        ends nothing, as the library's own decompression does not."""
        if self.errors and isinstance(self.errors[0], CorruptStream):
            self.errors = []
            if status == _SOURCE_FAILED:
                return _CORRUPT_STREAM
        return status

    def read(self, counts: List[int], dimensions: List[int], values: Any) -> int:
        if self._view is not None:
            return int(self._functions.read_buffer(*self._source(), *counts, *dimensions, values))
        return self._status_of(int(self._functions.read_callback(self._read, None, *counts, *dimensions, values)))

    def inspect(self, result: Any) -> int:
        if self._view is not None:
            return int(self._functions.inspect_buffer(*self._source(), result))
        return self._status_of(int(self._functions.inspect_callback(self._read, None, result)))

    def locate(self, fields_per_line: int, data_line_count: int, result: Any) -> int:
        if self._view is not None:
            return int(self._functions.locate_buffer(*self._source(), fields_per_line, data_line_count, result))
        return int(self._functions.locate_callback(self._read, None, fields_per_line, data_line_count, result))

    def rewind(self) -> bool:
        """Back to where the first call began, for a second one: always for
        bytes in memory, for a stream only where it can seek."""
        if self._view is not None:
            return True
        if self._start is None:
            return False
        self._stream.seek(self._start)
        return True

    def raise_error(self) -> None:
        """The exception that the stream raised during the last call, if any."""
        if self.errors:
            error = self.errors[0]
            self.errors = []
            raise error
