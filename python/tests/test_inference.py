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
from image_cases import CASES
from quor_ascii_image import AsciiImageError, AsciiImageInfo, inspect, read_ascii_image

@pytest.mark.parametrize("name", CASES)
def test_inspect_and_read_without_counts(write_file, library_path, name):
    content, expected = CASES[name]
    path = write_file(content)
    info = inspect(path)
    assert (info.header_lines, info.fields_per_line, info.data_lines, info.trailing_lines) == expected
    assert info.lines == info.header_lines + info.data_lines + info.trailing_lines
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
    info = AsciiImageInfo(lines=7, header_lines=2, data_lines=4, trailing_lines=1, fields_per_line=3)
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
