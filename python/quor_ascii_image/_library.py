# SPDX-License-Identifier: MIT
"""Finds and loads the quor_ascii_image shared library.

Without a ``library`` argument the library is looked up, in this order:

1. beside this module, where a wheel carries it;
2. at the path in the environment variable QUOR_ASCII_IMAGE_LIBRARY;
3. in a source checkout, in the build trees of the release and ci presets
   (build/release, build/ci), so the module works right after the README's
   build;
4. by the platform's loader, by file name (libquor_ascii_image.so.1 on Linux,
   quor_ascii_image.dll on Windows), which searches LD_LIBRARY_PATH, the
   system's folders and so on.

Each library is loaded once per process.
"""

import ctypes
import os
import pathlib
import sys
import threading
from typing import Callable, Dict, List, Optional, Tuple, Union

__all__ = ["LIBRARY_ENVIRONMENT_VARIABLE", "LibraryNotFoundError", "find_library", "load_library"]

LIBRARY_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_LIBRARY"

LibraryName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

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

ReadFunction = Callable[..., int]

_PACKAGE_DIR = pathlib.Path(__file__).resolve().parent
_SOURCE_ROOT = _PACKAGE_DIR.parent.parent
# The presets whose build trees a source checkout looks in, first the one the
# README builds.
_BUILD_PRESETS = ("release", "ci")

_loaded_lock = threading.Lock()
_loaded: Dict[str, Tuple[ctypes.CDLL, ReadFunction]] = {}


class LibraryNotFoundError(OSError):
    """No library was found; the message lists every place looked at."""


LibraryNotFoundError.__module__ = "quor_ascii_image"  # where users import it from


def _file_name() -> str:
    if sys.platform == "win32":
        return "quor_ascii_image.dll"
    if sys.platform == "darwin":
        return "libquor_ascii_image.1.dylib"
    return "libquor_ascii_image.so.1"


def _build_tree_candidates() -> List[pathlib.Path]:
    # Only inside a source checkout: the package folder sits in python/ of a
    # tree that has the public header.
    if not (_SOURCE_ROOT / "include" / "quor_ascii_image.h").is_file():
        return []
    folder = "bin" if sys.platform == "win32" else "lib"
    return [_SOURCE_ROOT / "build" / preset / folder / _file_name() for preset in _BUILD_PRESETS]


def _locate() -> Tuple[str, List[str]]:
    """The library to load without a library argument, and the places looked
    at before it; a bare file name is left to the platform's loader."""
    name = _file_name()
    beside = _PACKAGE_DIR / name
    if beside.is_file():
        return str(beside), []
    looked = ["beside the module: %s" % beside]

    from_environment = os.environ.get(LIBRARY_ENVIRONMENT_VARIABLE)
    if from_environment:
        # Named on purpose: a wrong path is an error, not a reason to load
        # some other library.
        if not os.path.exists(from_environment):
            raise LibraryNotFoundError(
                "quor_ascii_image: %s names %s, which does not exist" % (LIBRARY_ENVIRONMENT_VARIABLE, from_environment)
            )
        return from_environment, []
    looked.append("%s: not set" % LIBRARY_ENVIRONMENT_VARIABLE)

    for candidate in _build_tree_candidates():
        if candidate.is_file():
            return str(candidate), []
        looked.append("build tree: %s" % candidate)
    return name, looked


def _load(name: str) -> ReadFunction:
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


def load_library(library: Optional[LibraryName] = None) -> ReadFunction:
    """Returns the library's read_ascii_image as a ctypes function.

    library: a path or a file name for the platform's loader (str, bytes or
    os.PathLike); None finds it as this module's docstring says. Each library
    is loaded once. OSError if it cannot be loaded or lacks read_ascii_image;
    LibraryNotFoundError, a kind of OSError, if None finds no library.
    """
    if library is not None:
        return _load(os.fsdecode(library))
    return _load(find_library())


def find_library() -> str:
    """Loads the library that calls without a library argument use and
    returns its path (or its file name, when the platform's loader found it).

    Raises LibraryNotFoundError, naming every place looked at, when the
    library is in none of them.
    """
    name, looked = _locate()
    try:
        _load(name)
    except OSError as error:
        if not looked:
            raise
        looked.append("the platform's loader, by file name: %s" % error)
        raise LibraryNotFoundError(
            "quor_ascii_image: cannot find the library %s. Looked at:\n  %s\n"
            "Set %s to the library's path, or pass library=PATH."
            % (name, "\n  ".join(looked), LIBRARY_ENVIRONMENT_VARIABLE)
        ) from None
    return name
