# SPDX-License-Identifier: MIT
"""inspect() counts as ascii_image_dump --inspect does: both run on the same
files, and every count inspect() reports must equal the tool's."""
import json
import os
import subprocess

import numpy
import pytest

from conftest import REPO_ROOT
from image_cases import CASES
from quor_ascii_image import AsciiImageError, inspect, read_ascii_image
from quor_ascii_image._inspection import open_text, suggest_fields_per_line

TOOL = os.environ.get("QUOR_ASCII_IMAGE_DUMP")
EXAMPLES = sorted((REPO_ROOT / "examples").glob("*.txt")) + sorted((REPO_ROOT / "tests" / "inspect").glob("*.txt"))


def tool_inspection(path):
    result = subprocess.run([TOOL, "--inspect", "--json", str(path)], capture_output=True)
    if result.returncode == 2 and b"usage" in result.stderr:
        pytest.skip("this ascii_image_dump has no --inspect")
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def assert_agree(path):
    tool = tool_inspection(path)
    if tool["first_data_line"] is None:
        with pytest.raises(AsciiImageError, match="ASCII_IMAGE_NO_DATA_LINE"):
            inspect(path)
        return
    info = inspect(path)
    fields = tool["fields_per_line"]
    ours = (info.lines, info.header_lines, info.data_lines, info.trailing_lines, info.fields_per_line)
    theirs = (tool["lines"], tool["header_lines"], tool["data_lines"], tool["trailing_lines"],
              fields["first"] if fields else 0)
    assert ours == theirs, path
    assert tool["first_data_line"] == info.header_lines + 1


pytestmark = pytest.mark.skipif(not TOOL, reason="QUOR_ASCII_IMAGE_DUMP names no ascii_image_dump")


CONTENTS = dict({name: case[0] for name, case in CASES.items()}, empty=b"", header_only=b"# a\n* b\n")


@pytest.mark.parametrize("name", sorted(CONTENTS))
def test_cases(write_file, name):
    assert_agree(write_file(CONTENTS[name]))


@pytest.mark.parametrize("path", EXAMPLES, ids=[path.name for path in EXAMPLES])
def test_repository_files(path):
    assert_agree(path)


@pytest.mark.parametrize("path", EXAMPLES, ids=[path.name for path in EXAMPLES])
def test_a_read_without_counts_is_the_read_with_the_suggested_ones(path, library_path):
    """Also where the field counts vary, the first data line's count
    cannot read the file and the read takes the tool's suggestion."""
    tool = tool_inspection(path)
    if tool.get("advice", {"verdict": "reads_all"})["verdict"] != "reads_all":
        pytest.skip("no counts read every number of this file")
    suggested = tool["suggested"]
    values = read_ascii_image(path, library=library_path)
    if suggested is None:
        assert values.size == 0
        return
    given = read_ascii_image(path, suggested["field_counts"], suggested["extents"], library=library_path)
    assert values.shape == given.shape and values.tobytes() == given.tobytes()


def random_file(generator):
    """Bytes that stress the rules: markers, delimiters, line ends, 0x1A,
    zero bytes, signs and points, and now and then a line past 4095 bytes."""
    alphabet = [b"1", b"23", b"-", b"+", b".", b"e", b"x", b" ", b",", b";", b":", b"\t", b"\n", b"\n", b"\r\n",
                b"\r", b"#", b"*", b"\0", b"\x1a", b"\x0b"]
    weights = numpy.array([8, 6, 1, 1, 2, 1, 1, 6, 2, 1, 1, 1, 6, 2, 2, 1, 1, 1, 0.3, 0.2, 0.5])
    parts = generator.choice(len(alphabet), size=generator.integers(0, 200), p=weights / weights.sum())
    content = b"".join(alphabet[k] for k in parts)
    if generator.random() < 0.1:
        cut = generator.integers(0, len(content) + 1)
        content = content[:cut] + b"9 " * int(generator.integers(2040, 2100)) + content[cut:]
    return content


def test_random_files(write_file):
    generator = numpy.random.default_rng(1617)
    for _ in range(300):
        assert_agree(write_file(random_file(generator)))


def test_random_files_get_the_tools_suggested_fields(write_file):
    """The count a read without counts falls back to where the first data
    line's cannot read the file; half the files have no zero byte or 0x1A,
    so that the count is found by the block-wise path too."""
    generator = numpy.random.default_rng(1618)
    for k in range(300):
        content = random_file(generator)
        if k % 2:
            content = content.replace(b"\0", b"").replace(b"\x1a", b"")
        path = write_file(content)
        tool = tool_inspection(path)
        suggested = tool["suggested"]
        # Where the field counts vary, the tool reads every number and the
        # first data line's count may not: only files of one count compare.
        regular = tool["fields_per_line"] is not None and tool["fields_per_line"]["min"] == tool["fields_per_line"]["max"]
        if suggested is not None and regular and tool.get("advice", {"verdict": "reads_all"})["verdict"] == "reads_all":
            with open_text(path) as text:
                found = suggest_fields_per_line(text, suggested["data_line_count"])
            assert found == suggested["fields_per_line"], content
