# SPDX-License-Identifier: MIT
"""One file read on many threads, and block by block: the binding of the
parallel library (quor_ascii_image_parallel.h), which gives exactly the
values and status of one read."""

import concurrent.futures
import ctypes
import math
import os
from typing import Any, Dict, Iterator, List, NamedTuple, Optional, Tuple

import numpy

from ._errors import Planes
from ._library import LibraryName, load_parallel_library

__all__ = ["Plan", "ascii_image_part", "block_starts", "plan_parts", "read_block", "read_in_parts"]

# A plan's parts, each of about this many bytes at most: a block read
# passes the lines of its part before its first line, so smaller parts
# bound that work; more parts cost 96 bytes each.
_PART_BYTES = 16 << 20


class ascii_image_part(ctypes.Structure):
    """struct ascii_image_part of quor_ascii_image_parallel.h."""

    _fields_ = [
        ("begin", ctypes.c_int64),
        ("end", ctypes.c_int64),
        ("fields_per_line", ctypes.c_int64),
        ("lines", ctypes.c_int64),
        ("header_lines", ctypes.c_int64),
        ("first_short_line", ctypes.c_int64),
        ("first_short_line_after_header", ctypes.c_int64),
        ("lines_before_data", ctypes.c_int64),
        ("first_data_line", ctypes.c_int64),
        ("data_lines", ctypes.c_int64),
        ("input_ends", ctypes.c_int32),
        ("changed", ctypes.c_int32),
        ("learnt", ctypes.c_int32),
        ("conversion_status", ctypes.c_int32),
    ]


class ascii_image_outcome(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int32), ("reserved", ctypes.c_int32), ("stop_line", ctypes.c_int64)]


_int32 = ctypes.c_int32
_PARTS = ctypes.POINTER(ascii_image_part)
_VALUES = ctypes.POINTER(ctypes.c_double)
_PROTOTYPES: Dict[str, Tuple[Any, List[Any]]] = {
    "read_ascii_image_parallel": (_int32, [ctypes.c_char_p] + [_int32] * 5 + [_VALUES, _int32]),
    "ascii_image_plan": (
        _int32,
        [ctypes.c_char_p] + [_int32] * 6 + [_PARTS, _int32, ctypes.POINTER(ascii_image_outcome)],
    ),
    "read_ascii_image_block": (_int32, [ctypes.c_char_p, _PARTS, _int32, ctypes.c_int64, _int32, _VALUES]),
}


def _bind_parallel(handle: ctypes.CDLL, name: str) -> Any:
    functions = {}
    for function, (result, arguments) in _PROTOTYPES.items():
        try:
            functions[function] = ctypes.CFUNCTYPE(result, *arguments)((function, handle))
        except AttributeError:
            raise OSError("%s has no function %s" % (name, function)) from None
    return functions


def _functions(library: Optional[LibraryName]) -> Any:
    return load_parallel_library(_bind_parallel, library)


# An array of at least this many values is filled on threads: the first
# touch of each page costs more than the read of its values on every core.
_FILLED_ON_THREADS = 1 << 22


def filled(shape: Tuple[int, int], fill: float, threads: int) -> Planes:
    """numpy.full(shape, fill), its pages first touched on threads threads
    (0: every processor) when it is large: numpy's fill releases the GIL."""
    values = numpy.empty(shape, dtype=numpy.float64)
    flat = values.reshape(-1)
    workers = threads or os.cpu_count() or 1
    if flat.size < _FILLED_ON_THREADS or workers == 1:
        flat.fill(fill)
        return values
    step = -(-flat.size // workers)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        list(pool.map(lambda first: flat[first : first + step].fill(fill), range(0, flat.size, step)))
    return values


def _pointer(values: Planes) -> Any:
    return values.ctypes.data_as(_VALUES) if values.size else None


def read_in_parts(
    encoded: bytes,
    counts: List[int],
    dimensions: List[int],
    values: Planes,
    threads: int,
    library: Optional[LibraryName],
) -> int:
    """read_ascii_image_parallel into values; threads 0: the library's choice."""
    function = _functions(library)["read_ascii_image_parallel"]
    return int(function(encoded, *counts, *dimensions, _pointer(values), threads))


class Plan(NamedTuple):
    """The joined parts of one file, for its block reads: plain data that
    pickles, so a dask task on another machine reads its block from it."""

    status: int
    stop_line: int
    parts: bytes  # the ascii_image_part array, as its bytes
    part_count: int
    fields_per_line: int
    data_line_count: int


def plan_parts(
    encoded: bytes,
    counts: List[int],
    dimensions: List[int],
    threads: int,
    library: Optional[LibraryName],
) -> Plan:
    """ascii_image_plan on threads threads (0: every processor this process
    may use), with a part for each _PART_BYTES of the file at least."""
    size = os.stat(os.fsdecode(encoded)).st_size
    part_count = max(threads, os.cpu_count() or 1, size // _PART_BYTES + 1)
    part_count = min(part_count, 2**31 - 1)
    parts = (ascii_image_part * part_count)()
    outcome = ascii_image_outcome()
    status = _functions(library)["ascii_image_plan"](
        encoded, *counts, *dimensions, threads, parts, part_count, ctypes.byref(outcome)
    )
    return Plan(
        int(status), int(outcome.stop_line), bytes(parts), part_count, sum(counts), math.prod(dimensions)
    )


def read_block(
    encoded: bytes, plan: Plan, first_line: int, line_count: int, fill: float, library: Optional[LibraryName]
) -> Tuple[Planes, int]:
    """Data lines first_line .. first_line + line_count - 1 of a planned
    file, as an array of shape (fields, line_count), and the block's status."""
    block = numpy.full((max(plan.fields_per_line, 0), line_count), fill, dtype=numpy.float64)
    parts = (ascii_image_part * plan.part_count).from_buffer_copy(plan.parts)
    status = _functions(library)["read_ascii_image_block"](
        encoded, parts, plan.part_count, first_line, line_count, _pointer(block)
    )
    return block, int(status)


def block_starts(plan: Plan, lines_per_block: int) -> Iterator[Tuple[int, int]]:
    """(first_line, line_count) of each block of a plan's data lines."""
    for first in range(0, max(plan.data_line_count, 0), lines_per_block):
        yield first, min(lines_per_block, plan.data_line_count - first)

