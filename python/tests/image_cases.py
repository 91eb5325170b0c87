# SPDX-License-Identifier: MIT
"""Small files and what an inspection finds in them, shared by the tests of
inspect(), of a read without counts and of their agreement with
ascii_image_dump --inspect."""
from conftest import REPO_ROOT

LONG = b"7 " * 2100  # 4200 bytes: a line the library cuts at 4095

# content, then (header lines, suggested fields per line, data lines,
# trailing lines) and the line that a read without counts names when it
# refuses the file (None: it reads the file)
CASES = {
    # "2 ,, 20 ; 200 999": 4 numbers (the file mixes delimiters, so ",," is
    # one separator), and "4;40" 2 fields: no count reads all
    "sample": ((REPO_ROOT / "examples" / "sample.txt").read_bytes(), (2, 3, 4, 1), 6),
    "no header": (b"1 2\n3 4\n", (0, 2, 2, 0), None),
    "no final line feed": (b"#h\n1,2,3\n4,5,6", (1, 3, 2, 0), None),
    "crlf": (b"# a\r\n* b\r\n1;2\r\n3;4\r\n# end\r\n", (2, 2, 2, 1), None),
    "trailing delimiter": (b"1 2 \n3 4 \n", (0, 2, 2, 0), None),
    "trailer and blank lines": (b"1:2\n3:4\n\n# done\n\n", (0, 2, 2, 3), None),
    # a trailer that holds a number is a data line like any other
    "trailer with a number": (b"1 2\n3 4\n# 2 lines\n", (0, 2, 3, 0), None),
    "blank line inside the data": (b"1 2\n\n3 4\n", (0, 2, 3, 0), 2),
    "text fields": (b"# x y\nx1 2\nabc def\n", (1, 2, 1, 1), None),
    "0x1A ends the input": (b"1 2\n3 4\n\x1a5 6\n", (0, 2, 2, 0), 3),
    "zero byte hides the rest": (b"1 2\n3 4\n\x00 5 6\n", (0, 2, 2, 1), 3),
    "tab is no delimiter": (b"1\t2 3\n", (0, 2, 1, 0), 1),
    "tab before the line feed": (b"1 2 \t\n", (0, 3, 1, 0), None),
    "numbers after white space and signs": (b"a b\n\x0b-.5 x\n+7\n", (0, 2, 3, 0), 1),
    "no number at all": (b"# h\nx y\n-\n.e5\n", (1, 0, 0, 3), None),
    "long data line": (b"1 2\n" + LONG + b"\n3 4\n", (0, 3, 4, 0), 1),
    # its rest, with no marker, is the first data line: "hhh...", "5" and "6"
    "long header line": (b"#" + b"h" * 4200 + b" 5 6\n1 2\n", (1, 3, 2, 0), 1),
    "long last line": (b"1 2\n" + LONG + b"x\n", (0, 3, 3, 0), 1),
    "long crlf line": (b"1 2\n" + b"3" * 4094 + b"\r\n", (0, 2, 2, 0), None),
}
