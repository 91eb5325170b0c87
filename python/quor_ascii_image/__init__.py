# SPDX-License-Identifier: MIT
"""Reads ASCII image files (plain-text numeric tables) into numpy arrays.

A ctypes binding of the quor_ascii_image shared library, standard library and
numpy only::

    values = read_ascii_image("examples/sample.txt")            # counts found in the file
    values = read_ascii_image("examples/sample.txt", (1, 1, 1), (2, 2))

read 3 fields from each of 4 data lines into an array of shape (3, 4): row j
holds field j of every data line, in file order. Slots that the file does not
supply keep the fill value (NaN unless asked otherwise). inspect() tells what
a file holds; read_many() reads many files on a pool of threads. One large
file is read on many threads (threads=, the parallel library), block by
block when it is larger than memory (iter_ascii_image_blocks), or as one
dask array a block per task (quor_ascii_image.dask).

Without counts, a file is read only when the inspection (the library that
``ascii_image_dump --inspect`` uses) finds counts that read every number of
it; otherwise AsciiImageCountsError, a ValueError, names the line at fault
and what to change. inspect() gives the whole inspection: counts, fields per
line, the likely mistakes (Mistake, MistakeKind) and the advice (Advice).

A path or a binary file object (io.BytesIO, an open file) may hold text
compressed with gzip, xz, zstd or bzip2, told by its first bytes: the
sources library (quor_ascii_image_sources, beside the reader library)
reads its content, in constant memory.

A file that cannot be opened raises FileNotFoundError, IsADirectoryError,
PermissionError or another OSError; a file whose content does not give the
array raises ValueError; both are also AsciiImageError.

The library comes from the ``library`` argument (a path, or a file name for
the platform's loader) or, without it, from beside this package (where a
wheel carries it), the environment variable QUOR_ASCII_IMAGE_LIBRARY, a
source checkout's build tree, then the platform's loader; see load_library.
Calls release the GIL and may run on many threads at once.
"""

from ._errors import (
    ASCII_IMAGE_CORRUPT_STREAM,
    ASCII_IMAGE_MISSING_FIELD,
    ASCII_IMAGE_NO_DATA_LINE,
    ASCII_IMAGE_OK,
    ASCII_IMAGE_OPEN_FAILED,
    ASCII_IMAGE_OUT_OF_MEMORY,
    ASCII_IMAGE_SHORT_FILE,
    ASCII_IMAGE_SOURCE_FAILED,
    AsciiImageContentError,
    AsciiImageCountsError,
    AsciiImageError,
    AsciiImageFileNotFoundError,
    AsciiImageIsADirectoryError,
    AsciiImageOpenError,
    AsciiImagePermissionError,
)
from ._inspection import Advice, AsciiImageInfo, FieldStatistics, Mistake, MistakeKind, fix_ascii_image
from ._library import (
    INSPECTION_ENVIRONMENT_VARIABLE,
    LIBRARY_ENVIRONMENT_VARIABLE,
    PARALLEL_ENVIRONMENT_VARIABLE,
    LibraryNotFoundError,
    find_library,
    load_library,
)
from ._reader import inspect, iter_ascii_image_blocks, path_codec, read_ascii_image, read_many
from ._version import __version__

__all__ = [
    "ASCII_IMAGE_OK",
    "ASCII_IMAGE_OPEN_FAILED",
    "ASCII_IMAGE_NO_DATA_LINE",
    "ASCII_IMAGE_SHORT_FILE",
    "ASCII_IMAGE_CORRUPT_STREAM",
    "ASCII_IMAGE_SOURCE_FAILED",
    "ASCII_IMAGE_OUT_OF_MEMORY",
    "ASCII_IMAGE_MISSING_FIELD",
    "Advice",
    "AsciiImageContentError",
    "AsciiImageCountsError",
    "AsciiImageError",
    "AsciiImageFileNotFoundError",
    "AsciiImageInfo",
    "AsciiImageIsADirectoryError",
    "AsciiImageOpenError",
    "AsciiImagePermissionError",
    "FieldStatistics",
    "INSPECTION_ENVIRONMENT_VARIABLE",
    "PARALLEL_ENVIRONMENT_VARIABLE",
    "LIBRARY_ENVIRONMENT_VARIABLE",
    "LibraryNotFoundError",
    "Mistake",
    "MistakeKind",
    "__version__",
    "find_library",
    "fix_ascii_image",
    "inspect",
    "iter_ascii_image_blocks",
    "load_library",
    "path_codec",
    "read_ascii_image",
    "read_many",
]
