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

The inspection library (quor_ascii_image_inspection), which inspect() and a
read without counts call, is looked up the same way, with its own variable
QUOR_ASCII_IMAGE_INSPECTION_LIBRARY, and also beside the reader library
that a ``library`` argument or QUOR_ASCII_IMAGE_LIBRARY names: a build or an
install keeps them side by side. So is the parallel library
(quor_ascii_image_parallel), which reads one file on many threads and block
by block, with its variable QUOR_ASCII_IMAGE_PARALLEL_LIBRARY.

The sources library (quor_ascii_image_sources), which reads compressed
files and file objects, is looked up as the inspection library is, with
the variable QUOR_ASCII_IMAGE_SOURCES_LIBRARY; where it is found nowhere,
plain files are read all the same.

Each library is loaded once per process.
"""

import ctypes
import os
import pathlib
import sys
import threading
from typing import Any, Callable, Dict, List, Optional, Tuple, Union

__all__ = ["LIBRARY_ENVIRONMENT_VARIABLE", "LibraryNotFoundError", "find_library", "load_library"]

LIBRARY_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_LIBRARY"
INSPECTION_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_INSPECTION_LIBRARY"
PARALLEL_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_PARALLEL_LIBRARY"
SOURCES_ENVIRONMENT_VARIABLE = "QUOR_ASCII_IMAGE_SOURCES_LIBRARY"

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
_loaded: Dict[str, Tuple[ctypes.CDLL, Any]] = {}

# What a library's functions are bound to, from its handle.
Binder = Callable[[ctypes.CDLL, str], Any]


class LibraryNotFoundError(OSError):
    """No library was found; the message lists every place looked at."""


LibraryNotFoundError.__module__ = "quor_ascii_image"  # where users import it from


def _file_name(module: str = "quor_ascii_image") -> str:
    if sys.platform == "win32":
        return "%s.dll" % module
    if sys.platform == "darwin":
        return "lib%s.1.dylib" % module
    return "lib%s.so.1" % module


READER_MODULE = "quor_ascii_image"
INSPECTION_MODULE = "quor_ascii_image_inspection"
SOURCES_MODULE = "quor_ascii_image_sources"
PARALLEL_MODULE = "quor_ascii_image_parallel"
# The variable that names each library beside the reader.
_VARIABLES = {INSPECTION_MODULE: INSPECTION_ENVIRONMENT_VARIABLE, SOURCES_MODULE: SOURCES_ENVIRONMENT_VARIABLE,
              PARALLEL_MODULE: PARALLEL_ENVIRONMENT_VARIABLE}


def _build_tree_candidates(module: str) -> List[pathlib.Path]:
    # Only inside a source checkout: the package folder sits in python/ of a
    # tree that has the public header.
    if not (_SOURCE_ROOT / "include" / "quor_ascii_image.h").is_file():
        return []
    folder = "bin" if sys.platform == "win32" else "lib"
    return [_SOURCE_ROOT / "build" / preset / folder / _file_name(module) for preset in _BUILD_PRESETS]


def _from_environment(variable: str) -> Optional[str]:
    """The library that variable names; None when it is not set."""
    named = os.environ.get(variable)
    if not named:
        return None
    # Named on purpose: a wrong path is an error, not a reason to load some
    # other library.
    if not os.path.exists(named):
        raise LibraryNotFoundError("quor_ascii_image: %s names %s, which does not exist" % (variable, named))
    return named


def _beside(library: str, module: str) -> Optional[str]:
    """The library of module in the folder of the library at path library,
    if library is a path and the folder holds one."""
    folder = os.path.dirname(library)
    candidate = os.path.join(folder, _file_name(module))
    return candidate if folder and os.path.isfile(candidate) else None


def _locate(module: str = READER_MODULE, reader: Optional[str] = None) -> Tuple[str, List[str]]:
    """The library of module to load, and the places looked at before it;
    a bare file name is left to the platform's loader. reader: for the
    inspection library, the reader library asked for by path."""
    name = _file_name(module)
    beside = _PACKAGE_DIR / name
    if beside.is_file():
        return str(beside), []
    looked = ["beside the module: %s" % beside]

    if module == READER_MODULE:
        named = _from_environment(LIBRARY_ENVIRONMENT_VARIABLE)
        if named is not None:
            return named, []
        looked.append("%s: not set" % LIBRARY_ENVIRONMENT_VARIABLE)
    else:
        found = _beside(reader, module) if reader is not None else None
        if found is not None:
            return found, []
        variable = _VARIABLES[module]
        named = _from_environment(variable)
        if named is not None:
            return named, []
        looked.append("%s: not set" % variable)
        reader = os.environ.get(LIBRARY_ENVIRONMENT_VARIABLE)
        found = _beside(reader, module) if reader else None
        if found is not None:
            return found, []
        looked.append("beside %s: %s" % (LIBRARY_ENVIRONMENT_VARIABLE, "not set" if not reader else reader))

    for candidate in _build_tree_candidates(module):
        if candidate.is_file():
            return str(candidate), []
        looked.append("build tree: %s" % candidate)
    return name, looked


def _bind_reader(handle: ctypes.CDLL, name: str) -> ReadFunction:
    try:
        return _READ_ASCII_IMAGE(("read_ascii_image", handle))
    except AttributeError:
        raise OSError("%s has no function read_ascii_image" % name) from None


def _load(name: str, bind: Binder = _bind_reader) -> Any:
    key = "%s\0%s" % (getattr(bind, "__qualname__", bind), name)
    with _loaded_lock:
        entry = _loaded.get(key)
        if entry is None:
            handle = ctypes.CDLL(name)
            entry = (handle, bind(handle, name))
            _loaded[key] = entry
    return entry[1]


def load_library(library: Optional[LibraryName] = None) -> ReadFunction:
    """Returns the library's read_ascii_image as a ctypes function.

    library: a path or a file name for the platform's loader (str, bytes or
    os.PathLike); None finds it as this module's docstring says. Each library
    is loaded once. OSError if it cannot be loaded or lacks read_ascii_image;
    LibraryNotFoundError, a kind of OSError, if None finds no library.
    """
    function: ReadFunction = _load(os.fsdecode(library) if library is not None else find_library())
    return function


def find_library() -> str:
    """Loads the library that calls without a library argument use and
    returns its path (or its file name, when the platform's loader found it).

    Raises LibraryNotFoundError, naming every place looked at, when the
    library is in none of them.
    """
    return _find(READER_MODULE, _bind_reader, None, LIBRARY_ENVIRONMENT_VARIABLE, "pass library=PATH")


def load_inspection_library(bind: Binder, reader: Optional[LibraryName] = None) -> Any:
    """The inspection library's functions, bound by bind, found as this
    module's docstring says; reader: the reader library that a call was
    given, beside which the inspection library is looked for first."""
    return _load(
        _find(
            INSPECTION_MODULE,
            bind,
            None if reader is None else os.fsdecode(reader),
            INSPECTION_ENVIRONMENT_VARIABLE,
            "put it beside the reader library",
        ),
        bind,
    )


def load_sources_library(bind: Binder, reader: Optional[LibraryName] = None) -> Any:
    """The sources library's functions, bound by bind, found as the
    inspection library is; LibraryNotFoundError (an OSError) where it is
    not installed."""
    return _load(
        _find(
            SOURCES_MODULE,
            bind,
            None if reader is None else os.fsdecode(reader),
            SOURCES_ENVIRONMENT_VARIABLE,
            "put it beside the reader library",
        ),
        bind,
    )


def load_parallel_library(bind: Binder, reader: Optional[LibraryName] = None) -> Any:
    """The parallel library's functions, bound by bind, found as the
    inspection library is."""
    return _load(
        _find(
            PARALLEL_MODULE,
            bind,
            None if reader is None else os.fsdecode(reader),
            PARALLEL_ENVIRONMENT_VARIABLE,
            "put it beside the reader library",
        ),
        bind,
    )


def _find(module: str, bind: Binder, reader: Optional[str], variable: str, other_way: str) -> str:
    name, looked = _locate(module, reader)
    try:
        _load(name, bind)
    except OSError as error:
        if not looked:
            raise
        looked.append("the platform's loader, by file name: %s" % error)
        raise LibraryNotFoundError(
            "%s: cannot find the library %s. Looked at:\n  %s\n"
            "Set %s to the library's path, or %s."
            % (READER_MODULE, name, "\n  ".join(looked), variable, other_way)
        ) from None
    return name
