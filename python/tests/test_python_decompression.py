# SPDX-License-Identifier: MIT
"""Compressed files decompressed by Python's own modules, the road of a
sources library built without decompressors (the wheel's): bit for bit
what the library's own decompression and the plain file give, damaged
streams raise as there, and a format this Python cannot read says what to
install. QUOR_ASCII_IMAGE_PYTHON_DECOMPRESSION forces the road here."""

import bz2
import gzip
import importlib.util
import io
import lzma
import sys

import pytest

import quor_ascii_image
from quor_ascii_image._decompression import FORCE_VARIABLE
from quor_ascii_image._sources import sources
from test_sources import FIXTURES, SAMPLE, OneWayStream, compressors, same_bits


@pytest.fixture(autouse=True)
def sources_library(library_path):
    if sources(library_path) is None:
        pytest.skip("no quor_ascii_image_sources beside %s" % library_path)


@pytest.fixture(params=["library", "python"])
def road(request, monkeypatch):
    """Each test on the library's decompression and on Python's (where the
    library has none, both are Python's)."""
    monkeypatch.setenv(FORCE_VARIABLE, "1" if request.param == "python" else "0")
    return request.param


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
def test_compressed_files_read_as_the_plain_file(name, road, library_path):
    if name.endswith(".zst") and road == "python":
        pytest.importorskip("zstandard")
    plain = quor_ascii_image.read_ascii_image(SAMPLE, 3, 4, library=library_path)
    path = FIXTURES / name
    same_bits(quor_ascii_image.read_ascii_image(path, 3, 4, library=library_path), plain)
    with open(path, "rb") as file:
        same_bits(quor_ascii_image.read_ascii_image(file, 3, 4, library=library_path), plain)
    same_bits(quor_ascii_image.read_ascii_image(io.BytesIO(path.read_bytes()), 3, 4, library=library_path), plain)
    assert quor_ascii_image.inspect(path, library=library_path) == quor_ascii_image.inspect(SAMPLE, library=library_path)


def test_long_content_reads_as_the_plain_file(tmp_path, road, library_path):
    """Many blocks of content, past the library's first 256 KiB, with the
    counts found by the inspection of the compressed file."""
    text = "".join("%d %.17g %s\n" % (i, i / 7.0, "1e-300" if i % 97 == 0 else "-0.5") for i in range(60000))
    plain_path = tmp_path / "long.txt"
    plain_path.write_text(text)
    plain = quor_ascii_image.read_ascii_image(plain_path, library=library_path)
    for suffix, compress in compressors().items():
        if suffix == "zst" and road == "python" and importlib.util.find_spec("zstandard") is None:
            continue
        packed = tmp_path / ("long.txt." + suffix)
        packed.write_bytes(compress(text.encode()))
        same_bits(quor_ascii_image.read_ascii_image(packed, library=library_path), plain)


@pytest.mark.parametrize("suffix", ["gz", "xz", "bz2"])
@pytest.mark.parametrize("damage", ["truncated", "corrupt"])
def test_damaged_streams_raise_on_pythons_road(damage, suffix, monkeypatch, library_path):
    monkeypatch.setenv(FORCE_VARIABLE, "1")
    path = FIXTURES / ("%s.txt.%s" % (damage, suffix))
    for source in (path, io.BytesIO(path.read_bytes())):
        with pytest.raises(quor_ascii_image.AsciiImageContentError) as raised:
            quor_ascii_image.read_ascii_image(source, 1, 5000, library=library_path)
        assert raised.value.status == quor_ascii_image.ASCII_IMAGE_CORRUPT_STREAM
    with pytest.raises(quor_ascii_image.AsciiImageContentError):
        quor_ascii_image.inspect(path, library=library_path)


@pytest.mark.parametrize("compress", [gzip.compress, lzma.compress, bz2.compress], ids=["gz", "xz", "bz2"])
def test_failures_are_located_in_the_content(compress, tmp_path, monkeypatch, library_path):
    monkeypatch.setenv(FORCE_VARIABLE, "1")
    path = tmp_path / "short.txt.z"
    path.write_bytes(compress(b"1 2\n3 4\n"))
    with pytest.raises(quor_ascii_image.AsciiImageContentError) as raised:
        quor_ascii_image.read_ascii_image(path, 2, 3, library=library_path)
    assert raised.value.status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE
    assert raised.value.data_line == 2


def test_zstd_without_its_module_names_what_to_install(monkeypatch, library_path):
    monkeypatch.setenv(FORCE_VARIABLE, "1")
    monkeypatch.setitem(sys.modules, "zstandard", None)  # import fails, as where it is not installed
    path = FIXTURES / "sample.txt.zst"
    for source in (path, io.BytesIO(path.read_bytes())):
        with pytest.raises(quor_ascii_image.AsciiImageContentError, match="zstandard") as raised:
            quor_ascii_image.read_ascii_image(source, 3, 4, library=library_path)
        assert raised.value.status == -10  # ASCII_IMAGE_UNSUPPORTED_COMPRESSION
    # A plain file object is no business of the decompressors.
    same_bits(
        quor_ascii_image.read_ascii_image(OneWayStream(SAMPLE.read_bytes()), 3, 4, library=library_path),
        quor_ascii_image.read_ascii_image(SAMPLE, 3, 4, library=library_path),
    )
