# SPDX-License-Identifier: MIT
"""Counts found in the file: inspect() and read_ascii_image(path) without
counts, which must give the very array a read with the right counts gives."""
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

from conftest import REPO_ROOT
from quor_ascii_image import AsciiImageError, AsciiImageInfo, inspect, read_ascii_image

LONG = b"7 " * 2100  # 4200 bytes: a line the library cuts at 4095

# content, then (header lines, fields per line, data lines, trailing lines)
CASES = {
    "sample": ((REPO_ROOT / "examples" / "sample.txt").read_bytes(), (2, 3, 4, 1)),
    "no header": (b"1 2\n3 4\n", (0, 2, 2, 0)),
    "no final line feed": (b"#h\n1,2,3\n4,5,6", (1, 3, 2, 0)),
    "crlf": (b"# a\r\n* b\r\n1;2\r\n3;4\r\n# end\r\n", (2, 2, 2, 1)),
    "trailing delimiter": (b"1 2 \n3 4 \n", (0, 2, 2, 0)),
    "trailer and blank lines": (b"1:2\n3:4\n\n# done\n\n", (0, 2, 2, 3)),
    # a trailer that holds a number is a data line like any other
    "trailer with a number": (b"1 2\n3 4\n# 2 lines\n", (0, 2, 3, 0)),
    "blank line inside the data": (b"1 2\n\n3 4\n", (0, 2, 3, 0)),
    "text fields": (b"# x y\nx1 2\nabc def\n", (1, 2, 1, 1)),
    "0x1A ends the input": (b"1 2\n3 4\n\x1a5 6\n", (0, 2, 2, 0)),
    "zero byte hides the rest": (b"1 2\n3 4\n\x00 5 6\n", (0, 2, 2, 1)),
    "tab is no delimiter": (b"1\t2 3\n", (0, 2, 1, 0)),
    "numbers after white space and signs": (b"a b\n\x0b-.5 x\n+7\n", (0, 2, 3, 0)),
    "no number at all": (b"# h\nx y\n-\n.e5\n", (1, 2, 0, 3)),
    "long data line": (b"1 2\n" + LONG + b"\n3 4\n", (0, 2, 4, 0)),
    # its rest, with no marker, is the first data line: "hhh...", "5" and "6"
    "long header line": (b"#" + b"h" * 4200 + b" 5 6\n1 2\n", (1, 3, 2, 0)),
    "long last line": (b"1 2\n" + LONG + b"x\n", (0, 2, 3, 0)),
    "long crlf line": (b"1 2\n" + b"3" * 4094 + b"\r\n", (0, 2, 2, 0)),
}


@pytest.mark.parametrize("name", CASES)
def test_inspect_and_read_without_counts(write_file, library_path, name):
    content, expected = CASES[name]
    path = write_file(content)
    info = inspect(path)
    assert (info.header_lines, info.fields_per_line, info.data_lines, info.trailing_lines) == expected
    assert info.shape == (expected[1], expected[2])
    inferred = read_ascii_image(path, library=library_path)
    given = read_ascii_image(path, expected[1], expected[2], library=library_path)
    assert inferred.shape == given.shape
    assert inferred.tobytes() == given.tobytes()


def test_one_count_given_the_other_found(write_file, library_path):
    path = write_file(b"# t\n1 2 3\n4 5 6\n# end\n")
    numpy.testing.assert_array_equal(read_ascii_image(path, 2, library=library_path), [[1, 4], [2, 5]])
    numpy.testing.assert_array_equal(read_ascii_image(path, extents=1, library=library_path), [[1], [2], [3]])


def test_a_file_without_data_lines(write_file):
    for content in [b"", b"# only\n* header lines\n"]:
        with pytest.raises(ValueError) as caught:
            inspect(write_file(content))
        assert isinstance(caught.value, AsciiImageError)
        assert caught.value.name == "ASCII_IMAGE_NO_DATA_LINE"


def test_inspect_open_failures(tmp_path):
    with pytest.raises(FileNotFoundError):
        inspect(tmp_path / "missing.txt")
    with pytest.raises(IsADirectoryError):
        inspect(tmp_path)


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="needs named pipes")
def test_counts_are_needed_for_a_pipe(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    # opened for writing too, so that the open does not wait for a writer
    keep = os.open(fifo, os.O_RDWR)
    try:
        with pytest.raises(ValueError, match="not a regular file"):
            inspect(fifo)
    finally:
        os.close(keep)


def test_info_is_a_frozen_dataclass():
    info = AsciiImageInfo(header_lines=2, fields_per_line=3, data_lines=4, trailing_lines=1)
    with pytest.raises(AttributeError):
        info.data_lines = 5  # type: ignore[misc]


BENCH_GENERATOR = REPO_ROOT.parent / "shared" / "bench" / "gen_data.py"


@pytest.fixture(scope="module")
def harness_files(tmp_path_factory):
    """The benchmark harness's five files: those of QUOR_BENCH_DATA (its
    data folder, 100 MB each) if set, else written small (1 MB) here."""
    folder = os.environ.get("QUOR_BENCH_DATA")
    if not folder:
        if not BENCH_GENERATOR.is_file():
            pytest.skip("no benchmark harness beside the repository (%s)" % BENCH_GENERATOR)
        folder = tmp_path_factory.mktemp("aibench")
        subprocess.run([sys.executable, str(BENCH_GENERATOR), "--out", str(folder), "--mb", "1"], check=True,
                       capture_output=True)
    files = sorted(pathlib.Path(folder).glob("*.txt"))
    assert len(files) == 5
    return files


def test_harness_files_without_counts(harness_files, library_path):
    for path in harness_files:
        info = inspect(path)
        lines = sum(1 for _ in open(path, "rb")) - 2
        assert (info.header_lines, info.fields_per_line, info.data_lines, info.trailing_lines) == (2, 3, lines, 0)
        inferred = read_ascii_image(path, library=library_path)
        given = read_ascii_image(path, (1, 1, 1), (lines, 1), library=library_path)
        assert inferred.tobytes() == given.tobytes(), path.name
