# SPDX-License-Identifier: MIT
"""Compressed files and file objects, read by the sources library: bit for
bit what the plain file gives, and numpy.loadtxt where it reads the file;
damaged streams and failing file objects raise."""

import bz2
import gzip
import io
import lzma
import pathlib
import shutil
import subprocess

import numpy
import pytest

import quor_ascii_image
from conftest import REPO_ROOT
from quor_ascii_image._sources import sources

FIXTURES = REPO_ROOT / "tests" / "sources"
SAMPLE = REPO_ROOT / "examples" / "sample.txt"
GNUPLOT_EXAMPLES = pathlib.Path("/usr/share/doc/gnuplot/examples")


@pytest.fixture(autouse=True)
def sources_library(library_path):
    """The sources library beside the reader under test; a build or package
    without it (no decompressors where it was built) skips these tests."""
    if sources(library_path) is None:
        pytest.skip("no quor_ascii_image_sources beside %s" % library_path)


def compressors():
    """Each format's compression of bytes, by Python's modules or zstd's tool."""
    found = {"gz": gzip.compress, "xz": lzma.compress, "bz2": bz2.compress}
    if shutil.which("zstd"):
        found["zst"] = lambda data: subprocess.run(
            ["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE, check=True
        ).stdout
    return found


def same_bits(actual, expected):
    assert actual.shape == expected.shape
    assert actual.tobytes() == expected.tobytes()


class OneWayStream(io.RawIOBase):
    """A stream that cannot seek and hands out a few bytes a call, as a
    socket or an HTTP body does."""

    def __init__(self, data, chunk=7):
        self._data = data
        self._at = 0
        self._chunk = chunk

    def readable(self):
        return True

    def readinto(self, buffer):
        count = min(len(buffer), self._chunk, len(self._data) - self._at)
        buffer[:count] = self._data[self._at : self._at + count]
        self._at += count
        return count


@pytest.mark.parametrize(
    "name",
    [
        "sample.txt.gz",
        "sample.txt.xz",
        "sample.txt.zst",
        "sample.txt.bz2",
        "two_members.txt.gz",
        "two_streams.txt.xz",
        "two_frames.txt.zst",
        "two_streams.txt.bz2",
    ],
)
def test_every_source_reads_as_the_plain_file(name, library_path):
    plain = quor_ascii_image.read_ascii_image(SAMPLE, 3, 4, library=library_path)
    path = FIXTURES / name
    data = path.read_bytes()
    same_bits(quor_ascii_image.read_ascii_image(path, 3, 4, library=library_path), plain)
    same_bits(quor_ascii_image.read_ascii_image(str(path).encode(), 3, 4, library=library_path), plain)
    same_bits(quor_ascii_image.read_ascii_image(io.BytesIO(data), 3, 4, library=library_path), plain)
    with open(path, "rb") as file:
        same_bits(quor_ascii_image.read_ascii_image(file, 3, 4, library=library_path), plain)
    same_bits(quor_ascii_image.read_ascii_image(OneWayStream(data), 3, 4, library=library_path), plain)
    # The inspection of the content, which a read without counts asks.
    with open(path, "rb") as file:
        inspected = quor_ascii_image.inspect(file, library=library_path)
    assert inspected == quor_ascii_image.inspect(SAMPLE, library=library_path)


@pytest.mark.skipif(not GNUPLOT_EXAMPLES.is_dir(), reason="gnuplot-data is not installed")
def test_gnuplot_examples_compressed(tmp_path, library_path):
    read = 0
    for example in sorted(GNUPLOT_EXAMPLES.glob("*.dat")):
        try:
            plain = quor_ascii_image.read_ascii_image(example, library=library_path)
        except ValueError:  # no counts read it whole
            continue
        try:
            loaded = numpy.loadtxt(example, ndmin=2, comments="#").T
        except ValueError:
            loaded = None
        if loaded is not None and loaded.shape == plain.shape:
            same_bits(plain, numpy.ascontiguousarray(loaded))
        for suffix, compress in compressors().items():
            packed = tmp_path / (example.name + "." + suffix)
            packed.write_bytes(compress(example.read_bytes()))
            same_bits(quor_ascii_image.read_ascii_image(packed, library=library_path), plain)
        read += 1
    assert read > 10


@pytest.mark.parametrize("suffix", ["gz", "xz", "zst", "bz2"])
@pytest.mark.parametrize("damage", ["truncated", "corrupt"])
def test_damaged_streams_raise(damage, suffix, library_path):
    path = FIXTURES / ("%s.txt.%s" % (damage, suffix))
    for source in (path, io.BytesIO(path.read_bytes()), OneWayStream(path.read_bytes(), 4096)):
        with pytest.raises(quor_ascii_image.AsciiImageContentError) as raised:
            quor_ascii_image.read_ascii_image(source, 1, 5000, library=library_path)
        assert raised.value.status == quor_ascii_image.ASCII_IMAGE_CORRUPT_STREAM
        assert raised.value.values.shape == (1, 5000)
    with pytest.raises(quor_ascii_image.AsciiImageContentError):
        quor_ascii_image.inspect(path, library=library_path)


def test_file_object_errors(library_path):
    class Failing(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, buffer):
            raise OSError("the disk went away")

    with pytest.raises(OSError, match="the disk went away"):
        quor_ascii_image.read_ascii_image(Failing(), 1, 3, library=library_path)
    with pytest.raises(TypeError, match="binary"):
        quor_ascii_image.read_ascii_image(io.StringIO("1 2\n"), 2, 1, library=library_path)
    with pytest.raises(ValueError, match="give field_counts and extents"):
        quor_ascii_image.read_ascii_image(OneWayStream(b"1 2\n"), library=library_path)
    # A read that fails in its lines is located where the bytes can be read again.
    with pytest.raises(quor_ascii_image.AsciiImageContentError) as raised:
        quor_ascii_image.read_ascii_image(io.BytesIO(gzip.compress(b"1 2\n3 4\n")), 2, 3, library=library_path)
    assert raised.value.status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE
    assert raised.value.data_line == 2
