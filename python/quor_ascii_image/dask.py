# SPDX-License-Identifier: MIT
"""One large ASCII image file as a dask array, a block of data lines per
task, for dask.distributed workers that see the same file::

    from quor_ascii_image.dask import read_dask_array
    planes = read_dask_array("big.txt", (3,), (1_000_000_000,), lines_per_block=10_000_000)
    planes.mean(axis=1).compute()

The file is planned once where the array is made (its parts learnt on
every processor there); each task reads its block with the parallel
library, passing the lines of its part before the block, so the array
equals one read_ascii_image of the file bit for bit, and no worker holds
more than its blocks. A file whose read would fail raises the error of
read_ascii_image when the array is made (open, no data line) or when the
block that reaches the failing line is computed."""

import math
from typing import Optional

import dask
import dask.array
import numpy

from . import _parallel
from ._errors import ASCII_IMAGE_MISSING_FIELD, ASCII_IMAGE_OK, ASCII_IMAGE_SHORT_FILE, Planes
from ._library import LibraryName
from ._reader import Counts, PathName, _encode_path, _failure, _fill_value, _int32_arguments, _shape

__all__ = ["read_dask_array"]


def _read_block(
    path: PathName,
    plan: _parallel.Plan,
    first: int,
    count: int,
    fill: float,
    library: Optional[LibraryName],
) -> Planes:
    encoded = _encode_path(path)
    block, status = _parallel.read_block(encoded, plan, first, count, fill, library)
    if status != ASCII_IMAGE_OK:
        raise _failure(status, path, encoded, block, plan.fields_per_line, plan.data_line_count, library)
    return block


def read_dask_array(
    path: PathName,
    field_counts: Counts,
    extents: Counts,
    lines_per_block: int,
    fill: float = math.nan,
    library: Optional[LibraryName] = None,
) -> dask.array.Array:
    """A dask array of shape (fields, lines), chunked by lines_per_block
    data lines, of the file path as read_ascii_image reads it."""
    encoded = _encode_path(path)
    fill = _fill_value(fill)
    counts = _int32_arguments(field_counts, 3, 0, "field_counts")
    dimensions = _int32_arguments(extents, 2, 1, "extents")
    fields_per_line, data_line_count = _shape(counts, dimensions)
    if lines_per_block < 1:
        raise ValueError("lines_per_block must be 1 or more, not %d" % lines_per_block)
    plan = _parallel.plan_parts(encoded, counts, dimensions, 0, library)
    if plan.status not in (ASCII_IMAGE_OK, ASCII_IMAGE_SHORT_FILE, ASCII_IMAGE_MISSING_FIELD):
        empty = numpy.full((max(fields_per_line, 0), 0), fill)
        raise _failure(plan.status, path, encoded, empty, fields_per_line, data_line_count, library)
    fields = max(fields_per_line, 0)
    read = dask.delayed(_read_block, pure=True)
    blocks = [
        dask.array.from_delayed(read(path, plan, first, count, fill, library), (fields, count), dtype=numpy.float64)
        for first, count in _parallel.block_starts(plan, lines_per_block)
    ]
    if not blocks:
        return dask.array.full((fields, 0), fill, dtype=numpy.float64)
    return dask.array.concatenate(blocks, axis=1)
