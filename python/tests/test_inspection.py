# SPDX-License-Identifier: MIT
"""inspect() is the inspection library's: the same counts, mistakes and
advice as ascii_image_dump --inspect --json on every fixture of
tests/inspect/, the examples and random files; typed mistakes; each fixture
read without counts gives the array it must, or raises naming its line; and
a file truncated while it is inspected cannot kill the interpreter."""
import json
import os
import subprocess
import sys
import textwrap

import numpy
import pytest

from conftest import PYTHON_DIR, REPO_ROOT
from image_cases import CASES
from quor_ascii_image import (
    Advice,
    AsciiImageCountsError,
    AsciiImageError,
    Mistake,
    MistakeKind,
    inspect,
    read_ascii_image,
)

TOOL = os.environ.get("QUOR_ASCII_IMAGE_DUMP")
FIXTURES = sorted((REPO_ROOT / "tests" / "inspect").glob("*.txt"))
EXAMPLES = sorted((REPO_ROOT / "examples").glob("*.txt"))

# What a read without counts gives for each fixture: the array, or the
# AsciiImageCountsError that names the line at fault and its mistake.
FIXTURE_READS = {
    "blank_after_header.txt": ("raises", 2, MistakeKind.UNMARKED_HEADER),
    "blank_before_data.txt": ("raises", 2, MistakeKind.UNMARKED_HEADER),
    "blocks.txt": ("raises", 5, MistakeKind.LINE_WITHOUT_NUMBER),
    "byte_order_mark.txt": ("raises", 1, MistakeKind.BYTE_ORDER_MARK),
    "byte_order_mark_tab.txt": ("raises", 1, MistakeKind.UNMARKED_HEADER),
    "carriage_returns_only.txt": ("raises", 1, MistakeKind.CARRIAGE_RETURN),
    "comma_separated.txt": [[1, 4], [2, 5], [3, 6]],
    "crlf.txt": [[1, 3, 5], [2, 4, 6]],
    "cut_line.txt": ("raises", 2, MistakeKind.CUT_LINE),
    "decimal_comma.txt": ("raises", 2, MistakeKind.DECIMAL_COMMA),
    "decimal_comma_semicolon.txt": ("raises", 2, MistakeKind.DECIMAL_COMMA),
    "empty_cells.txt": ("raises", 2, MistakeKind.EMPTY_CELL),
    "end_of_file_byte.txt": ("raises", 4, MistakeKind.END_OF_FILE_BYTE),
    "header_with_number.txt": ("raises", 1, MistakeKind.UNMARKED_HEADER),
    "matrix_and_blank.txt": ("raises", 5, MistakeKind.LINE_WITHOUT_NUMBER),
    "mistakes_in_line_order.txt": ("raises", 2, MistakeKind.TAB),
    "mixed_delimiters.txt": [[1, 3, 6], [5, 4, 7], [2, 5, 8]],
    "named_columns.txt": ("raises", 2, MistakeKind.TAB),
    "no_number.txt": ("raises", None, None),
    "ragged.txt": ("raises", 5, MistakeKind.FEW_FIELDS),
    "tab_hiding_nothing.txt": [[1, 2], [numpy.nan, 3]],
    "tab_separated.txt": ("raises", 2, MistakeKind.TAB),
    "text_after_number.txt": ("raises", 1, MistakeKind.UNMARKED_HEADER),
    "text_only.txt": ("raises", None, None),
    "title_and_names.txt": ("raises", 1, MistakeKind.UNMARKED_HEADER),
    "trailer.txt": [[1, 3, 5], [2, 4, 6]],
    "trailing_delimiters.txt": [[1, 4, 7], [2, 5, 8], [3, 6, 9]],
    "unmarked_header.txt": ("raises", 1, MistakeKind.UNMARKED_HEADER),
    "zero_byte.txt": ("raises", 3, MistakeKind.ZERO_BYTE),
    "zero_byte_no_number.txt": ("raises", None, None),
}


def test_every_fixture_has_its_python_result():
    assert sorted(FIXTURE_READS) == [path.name for path in FIXTURES]


@pytest.mark.parametrize("path", FIXTURES, ids=[path.name for path in FIXTURES])
def test_fixture_read_without_counts(path, library_path):
    expected = FIXTURE_READS[path.name]
    info = inspect(path, library=library_path)
    if isinstance(expected, list):
        assert info.reads_all and not info.why_not_all()
        values = read_ascii_image(path, library=library_path)
        numpy.testing.assert_array_equal(values, expected)
        given = read_ascii_image(path, info.fields_per_line, info.data_line_count, library=library_path)
        assert values.tobytes() == given.tobytes()
        return
    _, line, kind = expected
    with pytest.raises(AsciiImageCountsError) as caught:
        read_ascii_image(path, library=library_path)
    error = caught.value
    assert isinstance(error, ValueError) and isinstance(error, AsciiImageError)
    assert (error.line, error.status, error.values) == (line, None, None)
    assert error.info == info and not info.reads_all
    assert str(path) in str(error)
    if line is None:
        assert info.advice == Advice.NOTHING_TO_READ and "no data line holds a number" in str(error)
        return
    assert info.blocking is not None and info.blocking.kind == kind and info.blocking_line == line
    # the line, what is wrong there and what to change, in the message
    assert "line %d: %s. Fix: %s" % (line, info.blocking.explanation, info.blocking.fix) in str(error)
    assert error.data_line == line - info.first_data_line
    if info.fields_per_line and info.numbers_left_out:
        # where the suggested counts read a part, the message says how much
        assert "leave out %d number" % info.numbers_left_out in str(error)
        assert "from line %d on" % info.left_out_from_line in str(error)


def test_mistakes_are_typed_and_in_line_order(write_file, library_path):
    path = write_file(b"# a\n1 2 3\n4\t5 6\n7 8 9\n\n1 2 3\n")
    info = inspect(path, library=library_path)
    assert info.mistakes == tuple(sorted(info.mistakes, key=lambda mistake: (mistake.first_line, mistake.kind)))
    tab = info.mistakes[0]
    assert isinstance(tab, Mistake) and tab.kind is MistakeKind.TAB
    assert (tab.first_line, tab.lines, tab.name) == (3, 1, "tab")
    assert "tab" in tab.explanation and tab.fix
    assert MistakeKind.LINE_WITHOUT_NUMBER in [mistake.kind for mistake in info.mistakes]
    assert info.advice is Advice.READS_PART and info.blocking == tab and info.blocking_line == 3
    with pytest.raises(AttributeError):
        info.data_lines = 5  # type: ignore[misc]


def test_a_clean_file(write_file, library_path):
    info = inspect(write_file(b"# x y\n1 2\n3 4\n"), library=library_path)
    counts = (info.lines, info.header_lines, info.first_data_line, info.data_lines, info.trailing_lines)
    assert counts == (3, 1, 2, 2, 0)
    assert info.shape == (2, 2) and info.reads_all and info.mistakes == () and info.blocking is None
    assert (info.numbers, info.numbers_read, info.numbers_left_out, info.left_out_from_line) == (4, 4, 0, 0)
    statistics = info.field_statistics
    assert statistics is not None
    assert (statistics.first, statistics.most_common, statistics.min, statistics.max) == (2, 2, 2, 2)
    assert statistics.first_change_line is None


def test_advice_and_kinds_print_their_names(write_file, library_path):
    info = inspect(write_file(b"1\t2\n3 4\n"), library=library_path)
    kind = info.mistakes[0].kind
    assert (str(info.advice), "%s" % kind, f"{kind}") == (info.advice.name, "TAB", "TAB")
    assert (info.advice == info.advice.value, f"{kind:d}", int(kind)) == (True, "1", 1)


TRUNCATED_WHILE_INSPECTED = textwrap.dedent(
    """
    import os, sys, threading
    import quor_ascii_image
    path = sys.argv[1]
    line = b"1.25 2.5 3.75\\n"
    for delay in (0.002, 0.01, 0.03):
        with open(path, "wb") as handle:
            handle.write(b"# h\\n" + line * (48 * 1024 * 1024 // len(line)))
        truncation = threading.Timer(delay, os.truncate, (path, 0))
        truncation.start()
        for call in (quor_ascii_image.inspect, quor_ascii_image.read_ascii_image):
            try:
                call(path)
            except ValueError:  # the file ended before a data line
                pass
        truncation.join()
    print("alive")
    """
)


def test_a_file_truncated_while_inspected_ends_the_input_only(tmp_path, library_path):
    """The inspection reads the file, it maps nothing: a file cut short
    under it (here to 0 bytes, a few milliseconds in) ends its input, where
    a mapped file's missing pages would raise SIGBUS and end the process."""
    result = subprocess.run(
        [sys.executable, "-c", TRUNCATED_WHILE_INSPECTED, str(tmp_path / "big.txt")],
        env=dict(os.environ, PYTHONPATH=str(PYTHON_DIR), QUOR_ASCII_IMAGE_LIBRARY=library_path),
        cwd=tmp_path,
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert (result.returncode, result.stdout) == (0, "alive\n"), result.stderr


def tool_inspection(path):
    result = subprocess.run([TOOL, "--inspect", "--json", str(path)], capture_output=True)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def as_tool_reports(info):
    """inspect()'s result in the keys and values of --inspect --json."""
    statistics = info.field_statistics
    return {
        "lines": info.lines,
        "header_lines": info.header_lines,
        "first_data_line": info.first_data_line,
        "data_lines": info.data_lines,
        "trailing_lines": info.trailing_lines,
        "fields_per_line": None if statistics is None else {
            "first": statistics.first,
            "most_common": statistics.most_common,
            "min": statistics.min,
            "max": statistics.max,
            "first_change_line": statistics.first_change_line,
        },
        "fields": info.fields,
        "fields_without_number": info.fields_without_number,
        # in line order, as the tool lists them
        "mistakes": [[m.name, {"first_line": m.first_line, "lines": m.lines}] for m in info.mistakes],
        "numbers": info.numbers,
        "suggested": None if not info.fields_per_line else {
            "fields_per_line": info.fields_per_line,
            "data_line_count": info.data_line_count,
            "field_counts": [info.fields_per_line, 0, 0],
            "extents": [info.data_line_count, 1],
        },
    }


def assert_agree(path, library_path):
    tool = tool_inspection(path)
    if tool["first_data_line"] is None:
        with pytest.raises(AsciiImageError, match="ASCII_IMAGE_NO_DATA_LINE"):
            inspect(path, library=library_path)
        return
    info = inspect(path, library=library_path)
    ours = as_tool_reports(info)
    theirs = {key: tool[key] for key in ours}
    theirs["mistakes"] = [[name, where] for name, where in tool["mistakes"].items()]
    assert ours == theirs, path
    advice = tool["advice"]
    blocking = advice["blocking"]
    assert (info.advice.name.lower(), info.blocking and info.blocking.name, info.blocking_line or None) == (
        advice["verdict"],
        blocking and blocking["kind"],
        blocking and blocking["line"],
    ), path
    assert (info.numbers_read, info.numbers_left_out, info.left_out_from_line or None) == (
        advice["numbers_read"],
        advice["numbers_left_out"],
        advice["left_out_from_line"],
    ), path


needs_tool = pytest.mark.skipif(not TOOL, reason="QUOR_ASCII_IMAGE_DUMP names no ascii_image_dump")
CONTENTS = dict({name: case[0] for name, case in CASES.items()}, empty=b"", header_only=b"# a\n* b\n")


@needs_tool
@pytest.mark.parametrize("path", FIXTURES + EXAMPLES, ids=[path.name for path in FIXTURES + EXAMPLES])
def test_the_tool_reports_the_same(path, library_path):
    assert_agree(path, library_path)


@needs_tool
@pytest.mark.parametrize("name", sorted(CONTENTS))
def test_the_tool_reports_the_same_on_the_cases(write_file, library_path, name):
    assert_agree(write_file(CONTENTS[name]), library_path)


def random_file(generator):
    """Bytes that stress the rules: markers, delimiters, line ends, 0x1A,
    zero bytes, signs and points, tabs, a byte-order mark now and then, and
    now and then a line past 4095 bytes."""
    alphabet = [b"1", b"23", b"-", b"+", b".", b"e", b"x", b" ", b",", b";", b":", b"\t", b"\n", b"\n", b"\r\n",
                b"\r", b"#", b"*", b"\0", b"\x1a", b"\x0b"]
    weights = numpy.array([8, 6, 1, 1, 2, 1, 1, 6, 2, 1, 1, 1, 6, 2, 2, 1, 1, 1, 0.3, 0.2, 0.5])
    parts = generator.choice(len(alphabet), size=generator.integers(0, 200), p=weights / weights.sum())
    content = b"".join(alphabet[k] for k in parts)
    if generator.random() < 0.1:
        cut = generator.integers(0, len(content) + 1)
        content = content[:cut] + b"9 " * int(generator.integers(2040, 2100)) + content[cut:]
    if generator.random() < 0.05:
        content = b"\xef\xbb\xbf" + content
    return content


@needs_tool
def test_the_tool_reports_the_same_on_random_files(write_file, library_path):
    generator = numpy.random.default_rng(1617)
    for _ in range(300):
        assert_agree(write_file(random_file(generator)), library_path)


def test_random_files_read_whole_or_refused(write_file, library_path):
    """Without counts, a read either gives the read with the suggested
    counts, which read every number, or raises; never another array."""
    generator = numpy.random.default_rng(1618)
    for _ in range(300):
        path = write_file(random_file(generator))
        try:
            info = inspect(path, library=library_path)
        except AsciiImageError:
            continue  # no data line
        try:
            values = read_ascii_image(path, library=library_path)
        except AsciiImageCountsError as error:
            assert not info.reads_all and error.info == info
            continue
        assert info.reads_all and info.numbers_read == info.numbers
        given = read_ascii_image(path, info.fields_per_line, info.data_line_count, library=library_path)
        assert values.tobytes() == given.tobytes()
