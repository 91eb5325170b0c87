# SPDX-License-Identifier: MIT
"""A caller with type hints, checked by mypy --strict (test_typing.py): the
package's own hints must let it pass."""
import pathlib
from typing import List

import numpy
import numpy.typing

import quor_ascii_image
from quor_ascii_image import (
    Advice,
    AsciiImageCountsError,
    AsciiImageError,
    AsciiImageInfo,
    MistakeKind,
    inspect,
    read_ascii_image,
    read_many,
)


def plane_sums(folder: pathlib.Path) -> List[float]:
    info: AsciiImageInfo = inspect(folder / "a.txt")
    fields, lines = info.shape
    for mistake in info.mistakes:
        if mistake.kind == MistakeKind.TAB or info.advice is not Advice.READS_ALL:
            print(mistake.first_line, mistake.lines, mistake.name, mistake.fix)
    print(info.why_not_all(), info.blocking_line, info.numbers_left_out)
    values: numpy.typing.NDArray[numpy.float64] = read_ascii_image(folder / "a.txt", (fields, 0, 0), (lines, 1))
    try:
        inferred = read_ascii_image(str(folder / "b.txt"), fill=0.0)
    except AsciiImageCountsError as error:
        print(error.line, error.data_line, error.info)
        raise
    many = read_many([folder / "c.txt", b"d.txt"], 3, max_workers=2)
    try:
        read_ascii_image("missing.txt", 1, 1)
    except FileNotFoundError as error:
        print(error.filename)
    except AsciiImageError as error:
        print(error.status, error.name, error.data_line)
    version: str = quor_ascii_image.__version__
    print(version)
    return [float(values.sum()), float(inferred.sum())] + [float(array.sum()) for array in many]
