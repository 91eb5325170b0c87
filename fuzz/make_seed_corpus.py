#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus of fuzz_read into fuzz/corpus/read/.

Each input is the 6-byte shape header of fuzz_read.cpp followed by a small
file like the fixtures of the tests: CR LF, 0x1A, long lines, zero bytes,
header blocks. Rerun after changing the header layout.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "read")

SAMPLE = (b"# sample image, 2 x 2\n* columns: x y v\n1 10 100\n2 ,, 20 ; 200 999\n"
          b"3:30:300\n4;40\n# trailer\n")


def header(fields=(1, 1, 1), extents=(2, 2), kind=0, filler=0, breach=None):
    """kind 0/1 small shape, 2 small shape with values NULL, 3 breach table."""
    mode = kind | (filler << 2)
    if breach is not None:
        return bytes([3 | (filler << 2), breach, 0, 0, 0, 0])
    return bytes([mode] + [f + 2 for f in fields] + [e + 3 for e in extents])


SEEDS = {
    "sample": header() + SAMPLE,
    "sample_crlf": header() + SAMPLE.replace(b"\n", b"\r\n"),
    "sample_null_values": header(kind=2) + SAMPLE,
    "sample_short": header() + SAMPLE.split(b"4;40")[0],
    "sample_missing": header() + SAMPLE.replace(b"4;40", b"4"),
    "eof_byte_mid_line": header((1, 0, 0), (3, 1)) + b"1\n2\x1a\n3\n",
    "eof_byte_first": header((1, 0, 0), (1, 1)) + b"\x1a1\n",
    "lone_cr": header((2, 0, 0), (2, 1)) + b"1 2\r3 4\r" * 600,
    "cr_at_end": header((1, 0, 0), (1, 1)) + b"5\r",
    "line_4095": header((1, 0, 0), (2, 1)) + b"7" + b"x" * 4093 + b"\n8\n",
    "line_4096": header((1, 0, 0), (2, 1)) + b"7" + b"x" * 4094 + b"\n8\n",
    "line_4096_crlf": header((1, 0, 0), (2, 1)) + b"7" + b"x" * 4093 + b"\r\n8\n",
    "long_header": header((1, 0, 0), (1, 1)) + b"#" * 5000 + b"\n9\n",
    "long_header_rest_data": header((1, 0, 0), (1, 1)) + b"#" + b"a" * 4100 + b"\n9\n",
    "zero_bytes": header((2, 0, 0), (2, 1)) + b"1 2\x00# 3\n\x004 5\n",
    "zero_hides_marker": header((1, 0, 0), (1, 1)) + b"6\x00#\n",
    "headers_only": header() + b"# a\n* b\n#",
    "empty": header(),
    "blank_first_data": header((2, 0, 0), (1, 1)) + b"# h\n\n1 2\n",
    "delimiters_only": header((1, 0, 0), (2, 1)) + b" ,;:\n1\n",
    "trailing_delimiter": header((2, 0, 0), (1, 1)) + b"1 \n",
    "tab_not_delimiter": header((2, 0, 0), (1, 1)) + b"1\t2 3\n",
    "numbers": header((5, 5, 5), (1, 1)) + b"1.5 -2e3 +.5 -.5 5. .5e1 1.e1 1E+02 nan inf .e5 e5 --1 - 0x1A 12abc\n",
    "bom": header((1, 0, 0), (1, 1)) + b"\xef\xbb\xbf1\n",
    "no_final_line_feed": header((1, 1, 0), (1, 2)) + b"1 2\n3 4",
    "negative_extents": header((1, 0, 0), (-2, -3)) + b"1\n2\n3\n4\n5\n6\n",
    "zero_extent": header((1, 0, 0), (0, 5)) + b"1\n",
    "negative_fields": header((-2, 1, 0), (2, 1)) + b"1\n2\n",
    "crlf_at_block_end": header((1, 0, 0), (2, 1), filler=4) + b"\r\n1\r\n2\r\n",
    "crlf_across_block": header((1, 0, 0), (2, 1), filler=5) + b"\r\n1\r\n2\r\n",
    "line_across_block": header((3, 0, 0), (2, 1), filler=6) + b"1 2 3" * 900 + b"\n4 5 6\n",
    # 4094 bytes, then CR as the block's last byte and LF as the next one's
    # first: one line of 4095 bytes once the CR is dropped.
    "line_4096_crlf_across_block": header((1, 0, 0), (2, 1), filler=6) + b"7" + b"x" * 4093 + b"\r\n8\n",
    # The same with a 0x1A right after the block boundary.
    "eof_byte_after_block": header((1, 0, 0), (3, 1), filler=4) + b"\n1\n\x1a2\n3\n",
    "eof_byte_second_block": header((1, 0, 0), (3, 1), filler=7) + b"1\n2\x1a\n3\n",
    # Lines wider than one 64-byte mask of the indexed reading, fields
    # beyond it, and a missing one.
    "wide_lines": header((3, 0, 0), (4, 1)) + b"1" + b" " * 70 + b"2,3\n-4.5" + b";" * 66 + b"6 7\n8 9 1\n" + b"2" + b" " * 80 + b"\n",
    # Two runs of long numbers: the first indexed, its fields valued eight
    # at a time where the processor has the long-number kernel.
    "long_number_runs": header((4, 4, 0), (6, 6)) + (b"0.00026583553044967666, -9.845790155787258e-05, " * 4 + b"\n") * 36,
    # Long numbers at the edges of the long-number kernel's shape: 19 and
    # 20 significant digits, exponents of 3 and 4 digits, 31 and 32 bytes.
    "long_number_edges": header((3, 0, 0), (40, 1))
    + (b"1.5e-999,0.12345678901234567891,-9.845790155787258E+05\n"
       b"0000000000000000000000000000001,1234567890123456789,.5e3\n"
       b"00000000000000000000000000000001;+5.;1.5e1234\n") * 14,
    # A column of long numbers past the first batch of lines: whole batches
    # valued by one call of the kernel, a power of five far from the common
    # ones now and then, a batch's last few lines by eights.
    "long_number_column": header((3, 0, 0), (100, 1))
    + b"".join(b"%d.%016d,-0.000%d4588480266167,%s\n"
               % (i % 9 + 1, i * 7919, i % 10, b"1.25e+200" if i % 37 == 5 else b"7065.316231129432")
               for i in range(100)),
}
for index in range(16):
    SEEDS["breach_%02d" % index] = header(breach=index) + SAMPLE + b"5 6 7\n" * 4

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(data)
print("%d seeds in %s" % (len(SEEDS), OUT))
