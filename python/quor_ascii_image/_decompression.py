# SPDX-License-Identifier: MIT
"""Compressed files decompressed by Python, for a sources library built
without decompressors (the wheel's and the Linux tarball's, which promise
nothing beyond glibc 2.17 and cannot carry them): gzip, xz and bzip2 by
the standard library's modules, zstd by the zstandard module where it is
installed. The content goes to the library's callback entry as it is
decompressed, a block at a time: memory stays the same whatever the size
of the file, and the library reads the same bytes its own decompressors
would give it.

QUOR_ASCII_IMAGE_PYTHON_DECOMPRESSION=1 takes this road even where the
library decompresses the file itself (for tests, and to compare the two).
"""

import bz2
import gzip
import importlib
import io
import lzma
import os
import zlib
from typing import Any, Optional, Tuple, Type

__all__ = ["FORCE_VARIABLE", "CorruptStream", "MissingDecompressor", "open_decompressed"]

FORCE_VARIABLE = "QUOR_ASCII_IMAGE_PYTHON_DECOMPRESSION"

# The values of ascii_image_content_format() (quor_ascii_image_sources.h).
GZIP, XZ, ZSTD, BZIP2 = 1, 2, 3, 4
# ASCII_IMAGE_UNSUPPORTED_COMPRESSION, of a library without decompressors.
_UNSUPPORTED = -10


# The exceptions of a module that tell its data is damaged.
Damage = Tuple[Type[BaseException], ...]


class CorruptStream(Exception):
    """The compressed data could not be decompressed: corrupt, or cut
    short."""


class MissingDecompressor(Exception):
    """No module of this Python decompresses the format; the message names
    what to install."""


class _ZstdContent:
    """The content of zstd frames written one after another, as zstd -d
    reads them, from the zstandard module's decompressor fed a block at a
    time: its stream reader takes a file cut inside a frame for its end,
    where this raises the module's ZstdError."""

    # Compressed bytes fed at a time: the content they make is held until
    # it is read, so a small block bounds it (zstd's best ratio is some
    # thousands to one; text's is tens).
    _BLOCK = 16 * 1024

    def __init__(self, zstandard: Any, source: Any) -> None:
        self._zstandard = zstandard
        self._owned = not hasattr(source, "read")
        self._raw = open(source, "rb") if self._owned else source
        self._restart()

    def _restart(self) -> None:
        self._decoder = self._zstandard.ZstdDecompressor().decompressobj()
        self._pending = b""
        self._input = b""
        self._raw_ended = False
        self._started = False
        if self._raw.seekable():
            self._raw.seek(0)

    def read(self, size: int) -> bytes:
        while len(self._pending) < size and not (self._raw_ended and not self._input):
            if not self._input:
                self._input = self._raw.read(self._BLOCK)
                if not self._input:
                    self._raw_ended = True
                    if not self._decoder.eof and self._started:
                        raise self._zstandard.ZstdError("the data ends inside a zstd frame")
                    break
            self._started = True
            if self._decoder.eof:  # the next frame
                self._decoder = self._zstandard.ZstdDecompressor().decompressobj()
            chunk, self._input = self._input, b""
            self._pending += self._decoder.decompress(chunk)
            if self._decoder.eof:
                self._input = self._decoder.unused_data
        data, self._pending = self._pending[:size], self._pending[size:]
        return data

    def tell(self) -> int:
        return 0

    def seek(self, _offset: int) -> int:
        self._restart()
        return 0

    def close(self) -> None:
        if self._owned:
            self._raw.close()


def _zstd_open(path: Any) -> Tuple[Any, Damage]:
    try:
        zstandard = importlib.import_module("zstandard")
    except ImportError:
        raise MissingDecompressor(
            "the file is compressed with zstd, which neither the sources library nor this Python reads: "
            "install the zstandard module (Debian's python3-zstandard, or pip install zstandard), or use "
            "a build of the sources library with its decompressors (the .deb's, or a build from source)"
        ) from None
    return _ZstdContent(zstandard, path), (zstandard.ZstdError,)


def _open(path: Any, format: int) -> Tuple[Any, Damage]:
    """The format's streaming reader of the file (a path, or a binary file
    object at its start), and the exceptions that tell its data is
    damaged."""
    if format == GZIP:
        # BadGzipFile is an OSError; EOFError: the data ends inside a member.
        return gzip.open(path, "rb"), (OSError, EOFError, zlib.error)
    if format == XZ:
        return lzma.open(path, "rb"), (lzma.LZMAError, EOFError)
    if format == BZIP2:
        return bz2.open(path, "rb"), (OSError, EOFError)
    if format == ZSTD:
        return _zstd_open(path)
    raise ValueError("no compressed format %d" % format)


class DecompressedFile(io.RawIOBase):
    """The content of a compressed file as a binary file object, for the
    library's callback entry: damaged data raises CorruptStream rather than
    the module's own exception."""

    def __init__(self, path: Any, format: int, rewindable: bool = True) -> None:
        super().__init__()
        self._file, self._damage = _open(path, format)
        self._rewindable = rewindable

    def readable(self) -> bool:
        return True

    def seekable(self) -> bool:
        # Back to the start only, for a second pass (the inspection, or the
        # location of a failure): the content is decompressed again. The
        # modules rewind a file object to its offset 0.
        return self._rewindable

    def tell(self) -> int:
        return int(self._file.tell())

    def seek(self, offset: int, whence: int = io.SEEK_SET) -> int:
        if offset != 0 or whence != io.SEEK_SET:
            raise io.UnsupportedOperation("a decompressed file seeks back to its start only")
        return int(self._file.seek(0))

    def readinto(self, buffer: Any) -> int:
        try:
            data = self._file.read(len(buffer))
        except self._damage as error:
            raise CorruptStream(str(error)) from error
        buffer[: len(data)] = data
        return len(data)

    def close(self) -> None:
        if not self.closed:
            self._file.close()
        super().close()


def forced() -> bool:
    """Whether the caller asked for Python's decompression everywhere."""
    return os.environ.get(FORCE_VARIABLE, "") not in ("", "0")


def library_decompresses(read_buffer: Any, first_bytes: bytes) -> bool:
    """Whether the sources library decompresses a content that begins with
    first_bytes: a library without decompressors refuses these very bytes
    with its status of its own, whatever follows them."""
    return int(read_buffer(first_bytes, len(first_bytes), 1, 0, 0, 1, 1, None)) != _UNSUPPORTED


def open_decompressed(
    path: Any, format: int, read_buffer: Any, first_bytes: bytes, rewindable: bool = True
) -> Optional[DecompressedFile]:
    """The content of the file (a path, or a binary file object where it
    starts) decompressed by Python, where the library cannot decompress it
    (or FORCE_VARIABLE asks for it); None where the library reads it
    itself. Raises MissingDecompressor where neither can."""
    if not forced() and library_decompresses(read_buffer, first_bytes):
        return None
    return DecompressedFile(path, format, rewindable)
