# SPDX-License-Identifier: MIT
"""What a file holds, found by the library's own rules: its header lines,
its data lines up to the last one that holds a number, and the fields of
its first data line.

The file is seen as the library reads it: a carriage return before a line
feed is dropped, the byte 0x1A ends the input, a line holds at most 4095
bytes (the rest of a longer one is a line of its own), a zero byte hides the
rest of its line, lines holding "*" or "#" before the first data line are
header lines, and fields are runs of bytes other than " ,;:".

Counting the lines of a large file is the only step that looks at all of
it; it runs over the mapped file with numpy, in blocks, at memory speed.
"""

import collections
import dataclasses
import errno
import mmap
import os
import re
import stat
from typing import Any, Iterator, List, Optional, Tuple, Union

import numpy
import numpy.typing

__all__ = ["AsciiImageInfo", "ImageText", "inspect_file", "suggest_fields_per_line"]

LINE_LIMIT = 4095
_LINE_FEED = 0x0A
_END_OF_INPUT = b"\x1a"
_FIELD = re.compile(rb"[^ ,;:]+")
# A field holds a number when, after white space other than the space
# (which is a delimiter), an optional sign and an optional point, a digit
# follows.
_NUMBER_AT_FIELD_START = re.compile(rb"(?:^|[ ,;:])[\t\n\x0b\x0c\r]*[+-]?\.?[0-9]")
_HEADER_MARKER = re.compile(rb"[*#]")

# Lines are counted in blocks of this many bytes (a multiple of the probe
# below); the probe's size guarantees that a region in which every probe
# holds a line feed has no line longer than 2 * 2047 bytes, so no line is cut.
_PROBE = 2047
_BLOCK = _PROBE * 2048


@dataclasses.dataclass(frozen=True)
class AsciiImageInfo:
    """What inspect() finds in a file, counted as ``ascii_image_dump
    --inspect`` counts (docs/inspect.md): lines as the library reads them,
    a line longer than 4095 bytes being two or more.

    lines: the lines of the file.
    header_lines: the lines before the first data line (each holds "*" or
        "#"); the first data line is line header_lines + 1.
    data_lines: the data lines to read: those up to and including the last
        one with a field that holds a number; 0 when none has one.
    trailing_lines: the data lines after those (a "# trailer", blank lines
        at the end), which a read of data_lines lines never looks at.
    fields_per_line: the fields of the first data line (a line feed after
        a trailing delimiter not counted); 0 when data_lines is 0.
    """

    lines: int
    header_lines: int
    data_lines: int
    trailing_lines: int
    fields_per_line: int

    @property
    def shape(self) -> Tuple[int, int]:
        """The shape of the array that a read with these counts gives."""
        return (self.fields_per_line, self.data_lines)


def content(line: bytes) -> bytes:
    """The part of a line that the header test and the fields see: up to
    its first zero byte."""
    end = line.find(b"\0")
    return line if end < 0 else line[:end]


def fields(line: bytes) -> List[bytes]:
    """The fields a read takes from a line, a lone line feed after a
    trailing delimiter included."""
    return _FIELD.findall(content(line))


def holds_number(line: bytes) -> bool:
    return _NUMBER_AT_FIELD_START.search(content(line)) is not None


def is_header(line: bytes) -> bool:
    return _HEADER_MARKER.search(content(line)) is not None


def count_fields(line: bytes) -> int:
    """The fields of a line's text: its content without the final line
    feed. A read also yields that line feed as a last field of its own
    after a trailing delimiter, but it never holds a number."""
    text = content(line)
    if text.endswith(b"\n"):
        text = text[:-1]
    return len(_FIELD.findall(text))


def pieces(physical_line: bytes) -> List[bytes]:
    """The lines that one physical line (up to and including its line feed)
    makes: its carriage return before the line feed dropped, then cut every
    4095 bytes."""
    if physical_line.endswith(b"\r\n"):
        physical_line = physical_line[:-2] + b"\n"
    if len(physical_line) <= LINE_LIMIT:
        return [physical_line]
    return [physical_line[k : k + LINE_LIMIT] for k in range(0, len(physical_line), LINE_LIMIT)]


def _line_feed_blocks(
    region: "numpy.typing.NDArray[numpy.uint8]",
) -> Iterator[Optional["numpy.typing.NDArray[numpy.bool_]"]]:
    """Which bytes of each block of region are line feeds, block after
    block; None, and no more, for a block in which a line may be longer
    than 4095 bytes (a probe of it holds no line feed)."""
    for block in range(0, region.size, _BLOCK):
        is_line_feed = region[block : block + _BLOCK] == _LINE_FEED
        whole = (is_line_feed.size // _PROBE) * _PROBE
        if whole and not is_line_feed[:whole].reshape(-1, _PROBE).any(axis=1).all():
            yield None
            return
        yield is_line_feed


class ImageText:
    """An ASCII image file, mapped into memory, as the library sees it.

    Positions are byte offsets in the file. A data line is named by the
    physical line (offset of its start) it lies in and its piece index
    there, which is 0 unless a physical line is longer than 4095 bytes.
    """

    def __init__(self, data: Union[bytes, mmap.mmap]) -> None:
        self.data = data
        end = data.find(_END_OF_INPUT)
        self.end = len(data) if end < 0 else end
        self.bytes = numpy.empty(0, numpy.uint8)
        if self.end:
            self.bytes = numpy.frombuffer(data, dtype=numpy.uint8, count=self.end)

    def __enter__(self) -> "ImageText":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def close(self) -> None:
        """Unmaps the file (on Windows a mapped file cannot be deleted)."""
        self.bytes = numpy.empty(0, numpy.uint8)
        if isinstance(self.data, mmap.mmap):
            try:
                self.data.close()
            except BufferError:  # a view of it is still alive (a traceback's): unmapped when it goes
                pass

    def physical_line(self, start: int) -> Tuple[bytes, int]:
        """The physical line at start and where the next one starts."""
        line_feed = self.data.find(b"\n", start, self.end)
        stop = self.end if line_feed < 0 else line_feed + 1
        return self.data[start:stop], stop

    def physical_line_before(self, stop: int) -> int:
        """The start of the physical line that ends at stop."""
        return self.data.rfind(b"\n", 0, stop - 1) + 1

    def header(self) -> Tuple[int, int, int]:
        """(header lines, start of the first data line's physical line, its
        piece index there); header lines is -1 when the input ends before
        a data line."""
        header_lines = 0
        start = 0
        while start < self.end:
            line, following = self.physical_line(start)
            for index, piece in enumerate(pieces(line)):
                if not is_header(piece):
                    return header_lines, start, index
                header_lines += 1
            start = following
        return -1, self.end, 0

    def last_line_with_number(self, first_start: int, first_index: int) -> Optional[Tuple[int, int]]:
        """The last data line holding a number, as (physical line start,
        piece index), or None when no data line holds one."""
        stop = self.end
        while stop > first_start:
            start = self.physical_line_before(stop)
            line_pieces = pieces(self.data[start:stop])
            lowest = first_index if start == first_start else 0
            for index in range(len(line_pieces) - 1, lowest - 1, -1):
                if holds_number(line_pieces[index]):
                    return start, index
            stop = start
        return None

    def count_lines(self, start: int, stop: int) -> int:
        """The lines of the physical lines from start up to stop (both
        physical line starts, or stop the end of input)."""
        region = self.bytes[start:stop]
        if region.size == 0:
            return 0
        counted = 0
        for is_line_feed in _line_feed_blocks(region):
            if is_line_feed is None:
                return self._count_cut_lines(region)
            counted += int(numpy.count_nonzero(is_line_feed))
        return counted + (1 if region[-1] != _LINE_FEED else 0)

    @staticmethod
    def _count_cut_lines(region: "numpy.typing.NDArray[numpy.uint8]") -> int:
        """count_lines where some lines may be longer than 4095 bytes."""
        line_feeds = numpy.flatnonzero(region == _LINE_FEED)
        ends = line_feeds + 1
        if region[-1] != _LINE_FEED:
            ends = numpy.append(ends, region.size)
        lengths = numpy.diff(ends, prepend=0)
        # a carriage return before a line feed is dropped before lines are cut
        before = line_feeds[line_feeds > 0] - 1
        crlf_ends = before[region[before] == 0x0D] + 2
        lengths[numpy.searchsorted(ends, crlf_ends)] -= 1
        return int(((lengths + LINE_LIMIT - 1) // LINE_LIMIT).sum())

    def advance(self, start: int, lines: int) -> Optional[int]:
        """The start of the line that comes lines after the physical line
        at start, when no line between is cut; else None."""
        passed = 0
        for index, is_line_feed in enumerate(_line_feed_blocks(self.bytes[start:])):
            if is_line_feed is None:
                return None
            in_block = int(numpy.count_nonzero(is_line_feed))
            if passed + in_block >= lines:
                return start + index * _BLOCK + int(numpy.flatnonzero(is_line_feed)[lines - passed - 1]) + 1
            passed += in_block
        return None

    def data_lines(self, start: int, index: int, number: int) -> Iterator[Tuple[int, bytes]]:
        """(data line number, the line) for each data line from the one at
        (start, index), which is data line number."""
        while start < self.end:
            line, following = self.physical_line(start)
            for piece in pieces(line)[index:]:
                yield number, piece
                number += 1
            index = 0
            start = following


def open_text(path: Any) -> ImageText:
    """The file mapped for reading. OSError (FileNotFoundError ...) from the
    operating system; ValueError for a file that is not a regular one, whose
    content could only be read once."""
    with open(path, "rb") as handle:
        status = os.fstat(handle.fileno())
        if stat.S_ISDIR(status.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
        if not stat.S_ISREG(status.st_mode):
            raise ValueError(
                "%r is not a regular file: its counts cannot be found without consuming it; give field_counts "
                "and extents" % (path,)
            )
        if status.st_size == 0:
            return ImageText(b"")
        return ImageText(mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ))


def inspect_file(text: ImageText) -> Optional[AsciiImageInfo]:
    """The facts of AsciiImageInfo, or None when the input ends before a
    data line."""
    header_lines, first_start, first_index = text.header()
    if header_lines < 0:
        return None
    all_lines = text.count_lines(first_start, text.end) - first_index
    last = text.last_line_with_number(first_start, first_index)
    if last is None:
        return AsciiImageInfo(header_lines + all_lines, header_lines, 0, all_lines, 0)
    last_start, last_index = last
    # the lines from the last one's physical line on are few: counted
    # apart, so that the whole file is counted once
    data_lines = all_lines - text.count_lines(last_start, text.end) + last_index + 1
    first_line, _ = text.physical_line(first_start)
    fields_per_line = count_fields(pieces(first_line)[first_index])
    return AsciiImageInfo(header_lines + all_lines, header_lines, data_lines, all_lines - data_lines, fields_per_line)


def suggest_fields_per_line(text: ImageText, data_lines: int) -> int:
    """The fields per line that ascii_image_dump --inspect suggests, for
    files whose data lines differ in their field counts: the count most of
    the first data_lines data lines have (the larger of two held by as many),
    lowered to one more than the fewest fields a read takes from one of them
    (a lone line feed after a trailing delimiter included), and at least 1."""
    _, start, index = text.header()
    tally = _field_tally(text, start, data_lines) if index == 0 else None
    if tally is None:  # cut lines or zero bytes: line by line
        tally = _field_tally_by_line(text, start, index, data_lines)
    counts, fewest_taken = tally
    if not counts.any():
        return 1
    most_common = len(counts) - 1 - int(numpy.argmax(counts[::-1]))  # the larger of a tie
    return max(1, min(most_common, fewest_taken + 1))


def _field_tally_by_line(
    text: ImageText, start: int, index: int, data_lines: int
) -> Tuple["numpy.typing.NDArray[numpy.int64]", int]:
    counts: "collections.Counter[int]" = collections.Counter()
    fewest_taken = LINE_LIMIT  # more fields than a line can hold
    for number, line in text.data_lines(start, index, 0):
        if number >= data_lines:
            break
        counts[count_fields(line)] += 1
        fewest_taken = min(fewest_taken, len(fields(line)))
    tally = numpy.zeros(max(counts, default=0) + 1, dtype=numpy.int64)
    for count, lines in counts.items():
        tally[count] = lines
    return tally, fewest_taken


_CHUNK = 1 << 23


def _field_tally(
    text: ImageText, start: int, data_lines: int
) -> Optional[Tuple["numpy.typing.NDArray[numpy.int64]", int]]:
    """(how many of the first data_lines lines from start have each field
    count, the fewest fields a read takes from one of them), found with
    numpy over chunks of whole lines; None where a line is cut or holds a
    zero byte, which this does not model."""
    tally = numpy.zeros(1, dtype=numpy.int64)
    fewest_taken = LINE_LIMIT
    left = data_lines
    while left > 0 and start < text.end:
        line_feed = text.data.find(b"\n", min(start + _CHUNK, text.end) - 1, text.end)
        stop = text.end if line_feed < 0 else line_feed + 1
        chunk = text.bytes[start:stop]
        if numpy.count_nonzero(chunk == 0):
            return None
        counts, taken = _chunk_field_counts(chunk)
        if counts is None:
            return None
        counts, taken = counts[:left], taken[:left]
        left -= counts.size
        tally = _added(tally, numpy.bincount(counts))
        fewest_taken = min(fewest_taken, int(taken.min()))
        start = stop
    return tally, fewest_taken


def _added(
    tally: "numpy.typing.NDArray[numpy.int64]", more: "numpy.typing.NDArray[numpy.int64]"
) -> "numpy.typing.NDArray[numpy.int64]":
    if more.size > tally.size:
        tally, more = more, tally
    tally = tally.copy()
    tally[: more.size] += more
    return tally


def _chunk_field_counts(
    chunk: "numpy.typing.NDArray[numpy.uint8]",
) -> Tuple[Optional["numpy.typing.NDArray[numpy.int64]"], "numpy.typing.NDArray[numpy.int64]"]:
    """The field count of each line of chunk (whole lines) and the fields a
    read takes from it; None for the counts where a line is longer than
    4095 bytes."""
    is_line_feed = chunk == _LINE_FEED
    # a carriage return right before a line feed is dropped: it ends the text
    ends_text = is_line_feed.copy()
    ends_text[:-1] |= (chunk[:-1] == 0x0D) & is_line_feed[1:]
    is_delimiter = (chunk == 0x20) | (chunk == 0x2C) | (chunk == 0x3B) | (chunk == 0x3A)
    in_field = ~(is_delimiter | ends_text)
    field_starts = in_field.copy()
    field_starts[1:] &= ~in_field[:-1]

    line_ends = numpy.flatnonzero(is_line_feed)
    terminated = numpy.ones(line_ends.size, dtype=bool)
    if chunk.size and not is_line_feed[-1]:
        line_ends = numpy.append(line_ends, chunk.size - 1)
        terminated = numpy.append(terminated, False)
    line_starts = numpy.empty_like(line_ends)
    line_starts[0:1] = 0
    line_starts[1:] = line_ends[:-1] + 1
    # the text's last byte: before the line feed, and before a dropped
    # carriage return
    text_ends = numpy.where(terminated, line_ends - 1, line_ends)
    dropped = terminated & (text_ends >= line_starts)
    dropped[dropped] = ends_text[text_ends[dropped]]
    text_ends = text_ends - dropped
    if ((text_ends - line_starts + 1 + terminated) > LINE_LIMIT).any():
        return None, numpy.empty(0, numpy.int64)
    # no field starts on a line feed or a dropped carriage return, so the
    # starts of a whole line are those of its text
    counts = numpy.add.reduceat(field_starts, line_starts, dtype=numpy.int64)
    # a read also takes the line feed as a field of its own after an empty
    # text or one that ends in a delimiter
    empty = text_ends < line_starts
    lone_line_feed = terminated & (empty | is_delimiter[numpy.maximum(text_ends, 0)])
    return counts, counts + lone_line_feed
