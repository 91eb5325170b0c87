# SPDX-License-Identifier: MIT
"""Counts found in the file: inspect() and read_ascii_image(path) without
counts, which gives the very array a read with the suggested counts gives
where they read every number, and refuses the file otherwise."""
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

from conftest import REPO_ROOT
from image_cases import CASES
from quor_ascii_image import AsciiImageCountsError, AsciiImageError, inspect, read_ascii_image, read_many


@pytest.mark.parametrize("name", CASES)
def test_inspect_and_read_without_counts(write_file, library_path, name):
    content, expected, refused_at = CASES[name]
    path = write_file(content)
    info = inspect(path)
    assert (info.header_lines, info.fields_per_line, info.data_lines, info.trailing_lines) == expected
    assert info.lines == info.header_lines + info.data_lines + info.trailing_lines
    if refused_at is not None or info.data_lines == 0:
        with pytest.raises(AsciiImageCountsError) as caught:
            read_ascii_image(path, library=library_path)
        assert caught.value.line == refused_at
        return
    assert info.shape == (expected[1], expected[2])
    inferred = read_ascii_image(path, library=library_path)
    given = read_ascii_image(path, expected[1], expected[2], library=library_path)
    assert inferred.shape == given.shape
    assert inferred.tobytes() == given.tobytes()


def test_one_count_given_the_other_found(write_file, library_path):
    path = write_file(b"# t\n1 2 3\n4 5 6\n# end\n")
    numpy.testing.assert_array_equal(read_ascii_image(path, 2, library=library_path), [[1, 4], [2, 5]])
    numpy.testing.assert_array_equal(read_ascii_image(path, extents=1, library=library_path), [[1], [2], [3]])
    # given fields read as the library reads; the fields are not found where
    # they would lose numbers, whatever extents are given
    ragged = write_file(b"1 2 3\n4 5\n6\n", "ragged.txt")
    numpy.testing.assert_array_equal(read_ascii_image(ragged, 2, library=library_path), [[1, 4, 6], [2, 5, numpy.nan]])
    with pytest.raises(AsciiImageCountsError, match="line 3: "):
        read_ascii_image(ragged, extents=2, library=library_path)


def test_read_many_finds_the_counts_of_each_file(write_file, library_path):
    paths = [write_file(b"1 2\n3 4\n", "a.txt"), write_file(b"# x\n1 2 3\n", "b.txt")]
    first, second = read_many(paths, library=library_path)
    assert first.shape == (2, 2) and second.shape == (3, 1)
    with pytest.raises(AsciiImageCountsError, match="line 1: .*tab"):
        read_many(paths + [write_file(b"1\t2\n", "c.txt")], library=library_path)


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
        for call in (inspect, read_ascii_image):
            with pytest.raises(ValueError, match="not a regular file"):
                call(fifo)
    finally:
        os.close(keep)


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
        assert info.reads_all and info.numbers == info.numbers_read == 3 * lines, path.name
        inferred = read_ascii_image(path, library=library_path)
        given = read_ascii_image(path, (1, 1, 1), (lines, 1), library=library_path)
        assert inferred.tobytes() == given.tobytes(), path.name
