# SPDX-License-Identifier: MIT
"""What a file holds and the counts that read it, from the inspection
library (quor_ascii_image_inspection, include/quor_ascii_image_inspection.h)
through ctypes: the same inspection that ``ascii_image_dump --inspect``
prints, built from the reader's own objects, so that it sees every file
exactly as read_ascii_image reads it. This module only carries its results
over into Python types; it reads no file itself.

The library reads the file front to back (it maps nothing, so a file that is
truncated while it is inspected only ends the input sooner) and releases the
GIL while it does, as ctypes does for every call.
"""

import ctypes
import dataclasses
import enum
import os
import sys
import tempfile
from typing import Any, Callable, Optional, Tuple, Union

from ._library import LibraryName, load_inspection_library

__all__ = [
    "Advice",
    "AsciiImageInfo",
    "FieldStatistics",
    "Mistake",
    "MistakeKind",
    "fix_ascii_image",
    "inspect_file",
    "locate_failure",
]

_INSPECTION_OK = 0
_INSPECTION_OPEN_FAILED = -1
# The sources library's statuses of an inspection cut short by its source,
# which fill the struct with the lines before (ASCII_IMAGE_CORRUPT_STREAM,
# ASCII_IMAGE_SOURCE_FAILED).
_FILLED = (_INSPECTION_OK, -5, -6)
_MISTAKE_CAPACITY = 16


class _NamedIntEnum(enum.IntEnum):
    """An IntEnum that prints as its name (READS_ALL), not as its number,
    in str(), print() and an f-string without a format of its own."""

    def __str__(self) -> str:
        return self.name

    def __format__(self, format_spec: str) -> str:
        return self.name if not format_spec else int.__format__(int(self), format_spec)


class MistakeKind(_NamedIntEnum):
    """The kinds of likely mistakes, numbered as the inspection library
    numbers them; Mistake.name gives the word that --inspect --json uses."""

    TAB = 1
    DECIMAL_COMMA = 2
    UNMARKED_HEADER = 3
    CARRIAGE_RETURN = 4
    END_OF_FILE_BYTE = 5
    ZERO_BYTE = 6
    CUT_LINE = 7
    TRAILING_LINES = 8
    BYTE_ORDER_MARK = 9
    LINE_WITHOUT_NUMBER = 10
    FEW_FIELDS = 11
    INPUT_LIMIT = 12
    EMPTY_CELL = 13
    TEXT_AFTER_NUMBER = 14
    NOT_TEXT = 15


class Advice(_NamedIntEnum):
    """What the suggested counts do."""

    NOTHING_TO_READ = 0  # no data line holds a number: no counts
    READS_ALL = 1  # the suggested counts read every number of the data lines
    READS_PART = 2  # no counts read every number; the suggested ones read a part
    NO_COUNTS = 3  # no counts read the file right, and none are suggested


class _MistakeStruct(ctypes.Structure):
    _fields_ = [
        ("kind", ctypes.c_int32),
        ("reserved", ctypes.c_uint32),
        ("first_line", ctypes.c_uint64),
        ("lines", ctypes.c_uint64),
    ]


class _InspectionStruct(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_uint32),
        ("reserved", ctypes.c_uint32),
        ("lines", ctypes.c_uint64),
        ("header_lines", ctypes.c_uint64),
        ("first_data_line", ctypes.c_uint64),
        ("data_lines", ctypes.c_uint64),
        ("trailing_lines", ctypes.c_uint64),
        ("fields_first", ctypes.c_uint64),
        ("fields_most_common", ctypes.c_uint64),
        ("fields_min", ctypes.c_uint64),
        ("fields_max", ctypes.c_uint64),
        ("fields_first_change_line", ctypes.c_uint64),
        ("fields", ctypes.c_uint64),
        ("fields_without_number", ctypes.c_uint64),
        ("mistake_count", ctypes.c_uint32),
        ("reserved_2", ctypes.c_uint32),
        ("mistakes", _MistakeStruct * _MISTAKE_CAPACITY),
        ("advice", ctypes.c_int32),
        ("blocking_kind", ctypes.c_int32),
        ("blocking_line", ctypes.c_uint64),
        ("suggested_fields_per_line", ctypes.c_uint64),
        ("suggested_data_line_count", ctypes.c_uint64),
        ("numbers", ctypes.c_uint64),
        ("numbers_read", ctypes.c_uint64),
        ("numbers_left_out", ctypes.c_uint64),
        ("left_out_from_line", ctypes.c_uint64),
        ("fixed_fields_per_line", ctypes.c_uint64),
        ("fixed_data_line_count", ctypes.c_uint64),
    ]


class _FixStruct(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("reserved", ctypes.c_uint32)] + [
        (name, ctypes.c_uint64)
        for name in (
            "lines_written",
            "lines_removed",
            "header_lines_marked",
            "empty_cells_filled",
            "tabs_replaced",
            "decimal_commas_replaced",
            "byte_order_mark_dropped",
            "text_after_number_line",
            "text_after_number_lines",
        )
    ]


_WRITE_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char), ctypes.c_uint64)


class _FailureStruct(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_uint32),
        ("status", ctypes.c_int32),
        ("data_line", ctypes.c_uint64),
        ("line", ctypes.c_uint64),
        ("fields", ctypes.c_uint64),
        ("fields_needed", ctypes.c_uint64),
    ]


@dataclasses.dataclass(frozen=True)
class _Functions:
    inspect: Any
    locate: Any
    name: Any
    explanation: Any
    fix: Any
    fix_file: Any


def _bind(handle: ctypes.CDLL, library: str) -> _Functions:
    def function(name: str, result: Any, *arguments: Any) -> Any:
        try:
            return ctypes.CFUNCTYPE(result, *arguments)((name, handle))
        except AttributeError:
            raise OSError("%s has no function %s" % (library, name)) from None

    text = (ctypes.c_char_p, ctypes.c_int32)
    return _Functions(
        inspect=function("inspect_ascii_image", ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(_InspectionStruct)),
        locate=function(
            "locate_ascii_image_failure",
            ctypes.c_int32,
            ctypes.c_char_p,
            ctypes.c_int64,
            ctypes.c_int64,
            ctypes.POINTER(_FailureStruct),
        ),
        name=function("ascii_image_mistake_name", *text),
        explanation=function("ascii_image_mistake_explanation", *text),
        fix=function("ascii_image_mistake_fix", *text),
        fix_file=function(
            "fix_ascii_image", ctypes.c_int32, ctypes.c_char_p, _WRITE_FUNCTION, ctypes.c_void_p, ctypes.c_void_p
        ),
    )


def _functions(library: Optional[LibraryName]) -> _Functions:
    functions: _Functions = load_inspection_library(_bind, library)
    return functions


@dataclasses.dataclass(frozen=True)
class Mistake:
    """A likely mistake: its kind (a MistakeKind, or the plain number of a
    kind newer than this package), the first line where it occurs and the
    number of lines where it occurs (lines counted from 1, as
    ``ascii_image_dump --inspect`` counts them), and its words."""

    kind: Union[MistakeKind, int]
    first_line: int
    lines: int
    name: str  # the key of --inspect --json ("tab", "decimal_comma", ...)
    explanation: str  # what it does to a read
    fix: str  # what to change in the file


@dataclasses.dataclass(frozen=True)
class FieldStatistics:
    """The field counts of the counted data lines: the first one's, the most
    common (of two as common, the larger), the fewest, the most, and the
    first line whose count differs from the first one's (None: none)."""

    first: int
    most_common: int
    min: int
    max: int
    first_change_line: Optional[int]


@dataclasses.dataclass(frozen=True)
class AsciiImageInfo:
    """What inspect() finds in a file: the facts of ``ascii_image_dump
    --inspect`` (docs/inspect.md), lines counted as the library reads them.

    lines: the lines of the file; header_lines + data_lines + trailing_lines.
    header_lines: the lines before the first data line (each holds "*" or
        "#"); first_data_line is the line after them.
    data_lines: the counted data lines, up to and including the last one
        with a field that holds a number; 0 when none has one.
    trailing_lines: the data lines after those, which hold no number.
    field_statistics: the field counts of the counted data lines (None when
        data_lines is 0); fields: all their fields; fields_without_number:
        of those, the ones that hold no number.
    mistakes: the likely mistakes, in line order.
    advice: what the suggested counts do (Advice); where they do not read
        every number, blocking names the mistake that prevents it and
        blocking_line the line where it does.
    fields_per_line, data_line_count: the suggested counts, 0 and 0 when
        none are suggested.
    numbers: the numbers of the data lines; numbers_read: of those, the
        ones a read with the suggested counts stores; numbers_left_out and
        left_out_from_line: the others, and the line of the first of them
        (0: none).
    fixed_fields_per_line, fixed_data_line_count: where the only obstacles
        are lines that fix_ascii_image() removes or marks (lines without a
        number among the data, an unmarked header), the counts that read
        every number of the fixed copy; 0 and 0 otherwise.
    """

    lines: int
    header_lines: int
    first_data_line: int
    data_lines: int
    trailing_lines: int
    field_statistics: Optional[FieldStatistics]
    fields: int
    fields_without_number: int
    mistakes: Tuple[Mistake, ...]
    advice: Advice
    blocking: Optional[Mistake]
    blocking_line: int
    fields_per_line: int
    data_line_count: int
    numbers: int
    numbers_read: int
    numbers_left_out: int
    left_out_from_line: int
    fixed_fields_per_line: int
    fixed_data_line_count: int

    @property
    def shape(self) -> Tuple[int, int]:
        """The shape of the array that a read with the suggested counts
        gives: (fields_per_line, data_line_count)."""
        return (self.fields_per_line, self.data_line_count)

    @property
    def reads_all(self) -> bool:
        """Whether the suggested counts read every number of the file."""
        return self.advice == Advice.READS_ALL

    def why_not_all(self) -> str:
        """Why no counts read every number of the file: the line that
        prevents it, what it does and what to change there, and what the
        suggested counts leave out; "" when they read every number."""
        if self.advice == Advice.READS_ALL:
            return ""
        if self.advice == Advice.NOTHING_TO_READ:
            return "no data line holds a number (%s after %s)" % (
                _counted(self.trailing_lines, "data line"),
                _counted(self.header_lines, "header line"),
            )
        blocking = self.blocking
        if blocking is None:
            text = "no counts read every number"
        else:
            text = "line %d: %s. Fix: %s" % (self.blocking_line, blocking.explanation, blocking.fix)
        if not self.fields_per_line:
            return text + " (no counts are suggested)"
        counts = "the suggested counts, %s from %s," % (
            _counted(self.fields_per_line, "field"),
            _counted(self.data_line_count, "data line"),
        )
        if self.numbers_left_out:
            return text + " (%s leave out %s from line %d on)" % (
                counts,
                _counted(self.numbers_left_out, "number"),
                self.left_out_from_line,
            )
        return text + " (%s are doubtful)" % counts


def _counted(count: int, thing: str) -> str:
    return "%d %s%s" % (count, thing, "" if count == 1 else "s")


def _text(function: Any, kind: int) -> str:
    value: Optional[bytes] = function(kind)
    return value.decode("utf-8", "replace") if value else ""


def _mistake(functions: _Functions, kind: int, first_line: int, lines: int) -> Mistake:
    try:
        known: Union[MistakeKind, int] = MistakeKind(kind)
    except ValueError:
        known = kind
    return Mistake(
        known,
        first_line,
        lines,
        _text(functions.name, kind),
        _text(functions.explanation, kind),
        _text(functions.fix, kind),
    )


def inspect_file(encoded: bytes, library: Optional[LibraryName] = None) -> Optional[AsciiImageInfo]:
    """The inspection of the file named by encoded (the bytes the reader
    opens); None when the file cannot be opened. library: the reader
    library of the call, beside which the inspection library is looked for
    first."""
    status, info = inspect_with(lambda result: int(_functions(library).inspect(encoded, result)), library)
    return info if status == _INSPECTION_OK else None


InspectionCall = Callable[[Any], int]


def inspect_with(call: InspectionCall, library: Optional[LibraryName] = None) -> Tuple[int, Optional[AsciiImageInfo]]:
    """The status of call(result), an inspection entry of a library given
    the struct to fill, and the inspection it filled (None where it filled
    none: the status is then that of a source that cannot be opened, or of
    no memory)."""
    functions = _functions(library)
    result = _InspectionStruct()
    result.struct_size = ctypes.sizeof(_InspectionStruct)
    status = call(ctypes.byref(result))
    if status not in _FILLED:
        return status, None
    return status, _info(functions, result)


def _info(functions: _Functions, result: _InspectionStruct) -> AsciiImageInfo:
    mistakes = tuple(
        _mistake(functions, entry.kind, entry.first_line, entry.lines)
        for entry in result.mistakes[: min(result.mistake_count, _MISTAKE_CAPACITY)]
    )
    blocking = None
    if result.blocking_kind:
        listed = [mistake for mistake in mistakes if mistake.kind == result.blocking_kind]
        blocking = listed[0] if listed else _mistake(functions, result.blocking_kind, result.blocking_line, 1)
    statistics = None
    if result.data_lines:
        statistics = FieldStatistics(
            result.fields_first,
            result.fields_most_common,
            result.fields_min,
            result.fields_max,
            result.fields_first_change_line or None,
        )
    try:
        advice = Advice(result.advice)
    except ValueError:  # a newer library's: it suggests no counts to trust
        advice = Advice.NO_COUNTS
    return AsciiImageInfo(
        lines=result.lines,
        header_lines=result.header_lines,
        first_data_line=result.first_data_line,
        data_lines=result.data_lines,
        trailing_lines=result.trailing_lines,
        field_statistics=statistics,
        fields=result.fields,
        fields_without_number=result.fields_without_number,
        mistakes=mistakes,
        advice=advice,
        blocking=blocking,
        blocking_line=result.blocking_line,
        fields_per_line=result.suggested_fields_per_line,
        data_line_count=result.suggested_data_line_count,
        numbers=result.numbers,
        numbers_read=result.numbers_read,
        numbers_left_out=result.numbers_left_out,
        left_out_from_line=result.left_out_from_line,
        fixed_fields_per_line=result.fixed_fields_per_line,
        fixed_data_line_count=result.fixed_data_line_count,
    )


@dataclasses.dataclass(frozen=True)
class Failure:
    """Where a read with given counts fails: its status, the data line
    (from 0) and the line of the file (from 1) at fault, and for a missing
    field the fields a read takes from that line and the fields needed."""

    status: int
    data_line: int
    line: int
    fields: int
    fields_needed: int


def locate_failure(
    encoded: bytes, fields_per_line: int, data_line_count: int, library: Optional[LibraryName] = None
) -> Optional[Failure]:
    """Where read_ascii_image fails on the file with these counts, found by
    the inspection library without converting a number; None when the file
    cannot be opened."""
    return locate_with(
        lambda result: int(_functions(library).locate(encoded, fields_per_line, data_line_count, result))
    )


def locate_with(call: InspectionCall) -> Optional[Failure]:
    """The failure that call(result), a locate entry given the struct to
    fill, finds; None when the source cannot be opened."""
    failure = _FailureStruct()
    failure.struct_size = ctypes.sizeof(_FailureStruct)
    if call(ctypes.byref(failure)) != _INSPECTION_OK:
        return None
    return Failure(failure.status, failure.data_line, failure.line, failure.fields, failure.fields_needed)


def _encoded(path: "os.PathLike[str] | str") -> bytes:
    text = os.fspath(path)
    return text.encode("mbcs") if sys.platform == "win32" else os.fsencode(text)


def fix_ascii_image(
    src: "os.PathLike[str] | str", dst: "os.PathLike[str] | str", library: Optional[LibraryName] = None
) -> AsciiImageInfo:
    """Writes a corrected copy of the file src into dst, as ``ascii_image_dump
    --fix -o dst src`` does (the inspection library's fix_ascii_image): lines
    without a number among the data removed, an unmarked header marked with
    '#', tabs as spaces, empty cells as nan, decimal commas as points where
    found, a byte-order mark dropped. Text after a number is left as it is.
    dst is written whole or not at all (a temporary file in its folder,
    then a rename) and never over src. Returns the inspection of the copy,
    whose fields_per_line and data_line_count read it.

    Raises ValueError when dst is src, or src is no regular file of text;
    OSError when src cannot be opened or dst written."""
    if os.path.exists(dst) and os.path.samefile(src, dst):
        raise ValueError("%s is %s: the fix writes a copy, never over the file it reads" % (dst, src))
    functions = _functions(library)
    folder = os.path.dirname(os.path.abspath(dst))
    handle, temporary = tempfile.mkstemp(prefix=".fix-", dir=folder)
    try:
        with os.fdopen(handle, "wb") as out:

            def write_piece(_context: Any, data: Any, length: int) -> int:
                try:
                    out.write(ctypes.string_at(data, length))
                except OSError:
                    return 1
                return 0

            write = _WRITE_FUNCTION(write_piece)
            result = _FixStruct()
            result.struct_size = ctypes.sizeof(_FixStruct)
            status = int(functions.fix_file(_encoded(src), write, None, ctypes.byref(result)))
        if status == _INSPECTION_OPEN_FAILED:
            raise FileNotFoundError("cannot open %s" % os.fspath(src))
        if status != _INSPECTION_OK:
            raise ValueError("%s cannot be fixed: not a regular file of text, or it changed while it was read" % src)
        os.replace(temporary, dst)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise
    info = inspect_file(_encoded(dst), library)
    if info is None:
        raise FileNotFoundError("cannot open %s" % os.fspath(dst))
    return info
