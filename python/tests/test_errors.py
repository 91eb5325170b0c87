# SPDX-License-Identifier: MIT
"""What a failed read raises: the operating system's kind of OSError for a
file that cannot be opened, ValueError for content, both AsciiImageErrors,
with the data line at fault; TypeError for arguments of the wrong type."""
import codecs
import math
import os
import pickle
import subprocess
import sys

import numpy
import pytest

import quor_ascii_image
from quor_ascii_image import AsciiImageError, read_ascii_image, read_many
from quor_ascii_image._reader import _encode_path, _local_path

NAN = math.nan


@pytest.mark.parametrize(
    "make, kind",
    [
        (lambda tmp: tmp / "missing.txt", FileNotFoundError),
        (lambda tmp: "", FileNotFoundError),
        (lambda tmp: tmp, IsADirectoryError),
        (lambda tmp: tmp / "no" / "folder.txt", FileNotFoundError),
    ],
)
def test_open_failures_name_the_reason(tmp_path, library_path, make, kind):
    path = make(tmp_path)
    for counts in [(1, 1), (None, None)]:  # from the call, or from finding the counts
        with pytest.raises(kind) as caught:
            read_ascii_image(path, *counts, library=library_path)
        error = caught.value
        assert isinstance(error, AsciiImageError) and isinstance(error, OSError)
        assert error.status == quor_ascii_image.ASCII_IMAGE_OPEN_FAILED
        assert error.filename == path and error.errno is not None


@pytest.mark.skipif(not hasattr(os, "geteuid") or os.geteuid() == 0, reason="root reads any file")
def test_unreadable_file_is_a_permission_error(write_file, library_path):
    path = write_file(b"1\n")
    path.chmod(0)
    with pytest.raises(PermissionError) as caught:
        read_ascii_image(path, 1, 1, library=library_path)
    assert isinstance(caught.value, AsciiImageError)


@pytest.mark.parametrize(
    "content, fields, lines, name, data_line, words",
    [
        (b"", 1, 1, "ASCII_IMAGE_NO_DATA_LINE", None, "no data line"),
        (b"# a\n* b\n", 1, 1, "ASCII_IMAGE_NO_DATA_LINE", None, "no data line"),
        (b"# h\n1 2\n3 4\n", 2, 5, "ASCII_IMAGE_SHORT_FILE", 2,
         "the file ends after 2 data lines (lines 2 to 3 of the file), and 5 were asked for"),
        (b"# h\n1 2 3\n4 5 6\n7\n8 9 0\n", 3, 4, "ASCII_IMAGE_MISSING_FIELD", 2,
         "line 4 of the file has 1 field, and a read of 3 fields per line needs 2 on every data line"),
        (b"1 2 3 4 5\n\n", 4, 2, "ASCII_IMAGE_MISSING_FIELD", 1, "line 2 of the file has 1 field, and a read of 4"),
        # a cut line: the rest of a line of 4204 bytes, blank, is data line 2
        # and line 3 (lines are numbered as read, as --inspect numbers them)
        (b"1 2 3\n7 8" + b" " * 4200 + b"\n", 3, 3, "ASCII_IMAGE_MISSING_FIELD", 2, "line 3 of the file has"),
    ],
)
def test_content_failures_name_the_data_line(write_file, library_path, content, fields, lines, name, data_line, words):
    path = write_file(content)
    with pytest.raises(ValueError) as caught:
        read_ascii_image(path, fields, lines, library=library_path)
    error = caught.value
    assert isinstance(error, AsciiImageError) and isinstance(error, quor_ascii_image.AsciiImageContentError)
    assert (error.name, error.data_line) == (name, data_line)
    assert words in str(error) and str(path) in str(error)


def test_missing_field_found_after_a_long_run_of_lines(write_file, library_path):
    lines = [b"%d %d %d\n" % (i, i, i) for i in range(100000)]
    lines[76543] = b"1\n"
    for fill in [NAN, 0.0]:  # the search starts from the last column written
        with pytest.raises(ValueError) as caught:
            read_ascii_image(write_file(b"# h\n" + b"".join(lines)), 3, 100000, fill=fill, library=library_path)
        assert caught.value.data_line == 76543
        assert "line 76545 of the file" in str(caught.value)


def test_errors_survive_pickling(tmp_path, write_file, library_path):
    raised = []
    for path, counts in [(tmp_path / "missing.txt", (1, 1)), (write_file(b"1\n"), (2, 2))]:
        with pytest.raises(AsciiImageError) as caught:
            read_ascii_image(path, *counts, library=library_path)
        raised.append(caught.value)
    for error in raised:
        copy = pickle.loads(pickle.dumps(error))
        assert type(copy) is type(error)
        assert (copy.status, copy.data_line, str(copy)) == (error.status, error.data_line, str(error))
    assert raised[0].errno == pickle.loads(pickle.dumps(raised[0])).errno


@pytest.mark.parametrize(
    "arguments, words",
    [
        ((3.0, 4), "field_counts must be an integer or a sequence of 1 to 3 integers, not float"),
        ((3, "4"), "extents must be an integer or a sequence of 1 to 2 integers, not str"),
        (((1, 2.5), 4), "field_counts must be integers, not float"),
        ((True, 4), "field_counts must be integers, not bool"),
        ((3, None, "x"), "fill must be a real number, not str"),
    ],
)
def test_wrong_argument_types(sample, arguments, words):
    with pytest.raises(TypeError, match=words):
        read_ascii_image(sample, *arguments, library="not loaded for a wrong argument")


def test_a_path_of_a_wrong_type(library_path):
    with pytest.raises(TypeError, match="path must be str, bytes or os.PathLike, not int"):
        read_ascii_image(3, 1, 1, library=library_path)


def test_path_codec_per_platform():
    assert quor_ascii_image.path_codec("win32") == ("mbcs", "strict")
    assert quor_ascii_image.path_codec("linux") == (sys.getfilesystemencoding(), sys.getfilesystemencodeerrors())


def test_windows_paths_are_written_in_the_ansi_code_page(monkeypatch):
    """What the module hands the DLL on Windows, shown here with a stand-in
    "mbcs" codec of code page 1252, where "é" is the one byte 0xE9 (UTF-8
    would be 0xC3 0xA9)."""
    if sys.platform != "win32":
        def search(name):
            return codecs.lookup("cp1252") if name == "mbcs" else None

        codecs.register(search)
        monkeypatch.setattr(codecs, "_quor_search", search, raising=False)
    monkeypatch.setattr(sys, "platform", "win32")
    try:
        assert _encode_path("C:\\donn\u00e9es\\caf\u00e9.txt") == b"C:\\donn\xe9es\\caf\xe9.txt"
        assert _encode_path(b"C:\\raw\xe9.txt") == b"C:\\raw\xe9.txt"  # bytes are passed as they are
        # and read back from the code page where this process opens the file
        assert _local_path(b"C:\\raw\xe9.txt") == "C:\\raw\u00e9.txt"
        with pytest.raises(ValueError, match="ANSI code page"):
            _encode_path("\u65e5\u672c.txt")  # no spelling in code page 1252
    finally:
        if sys.platform != "win32" and hasattr(codecs, "unregister"):
            codecs.unregister(codecs._quor_search)


def test_read_many_keeps_the_order_and_raises_the_first_failure(write_file, library_path):
    paths = [write_file(b"# %d\n" % k + b"%d %d\n" % (k, -k) * (k + 1), "f%02d.txt" % k) for k in range(24)]
    arrays = read_many(paths, library=library_path, max_workers=4)
    for k, values in enumerate(arrays):
        numpy.testing.assert_array_equal(values, [[k] * (k + 1), [-k] * (k + 1)])
    with pytest.raises(FileNotFoundError):
        read_many(paths[:3] + [paths[0].parent / "gone.txt"] + paths[3:], library=library_path)


@pytest.mark.parametrize("lone", [str, bytes, lambda name: name], ids=["str", "bytes", "path-like"])
def test_read_many_refuses_a_lone_path(write_file, library_path, lone):
    # A str is an iterable of its characters, a one-letter file name each.
    path = write_file(b"1 2\n")
    with pytest.raises(TypeError, match="one (str|bytes|PosixPath|WindowsPath)"):
        read_many(lone(os.fsencode(path)) if lone is bytes else lone(path), library=library_path)


@pytest.mark.skipif(not os.environ.get("QUOR_ASCII_IMAGE_DUMP"), reason="QUOR_ASCII_IMAGE_DUMP names no tool")
@pytest.mark.parametrize(
    "content, fields, lines",
    [(b"# h\n1 2\n3 4\n", 2, 5), (b"# h\n1 2 3\n4 5 6\n7\n8 9 0\n", 3, 4), (b"1 2 3 4 5\n\n", 4, 2)],
)
def test_the_tool_names_the_line_in_the_same_words(write_file, library_path, content, fields, lines):
    path = write_file(content)
    with pytest.raises(AsciiImageError) as caught:
        read_ascii_image(path, fields, lines, library=library_path)
    result = subprocess.run(
        [os.environ["QUOR_ASCII_IMAGE_DUMP"], str(path), str(fields), "0", "0", str(lines), "1"],
        capture_output=True,
        text=True,
    )
    assert result.returncode == 1 and result.stdout == ""
    assert "%s: %s (" % (caught.value.name, caught.value.detail) in result.stderr
