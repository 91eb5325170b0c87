# SPDX-License-Identifier: MIT
"""fix_ascii_image(src, dst): the corrected copy reads whole with the counts
its inspection gives, bit for bit as numpy's loadtxt reads the same cells;
src is never touched, and dst never written over src."""
import pathlib

import numpy
import pytest

from quor_ascii_image import fix_ascii_image, inspect, read_ascii_image

GNUPLOT_EXAMPLES = pathlib.Path("/usr/share/doc/gnuplot/examples")

# name: (bytes, loadtxt's delimiter)
CASES = {
    "empty cell": (b"1,2,3,4\n5,6,,8\n9,10,11,12\n", ","),
    "empty cell between spaces and a leading one": (b"1; 2; 3\n4; ; 6\n;8;9\n", ";"),
    "tab-separated with an empty cell": (b"x\ty\tz\n1\t2\t3\n4\t\t6\n7.5\t8\t9\n", None),
    "blocks between blank lines": (b"# x y z\n0 0 1.5\n0 1 2.5\n\n1 0 3.25\n1 1 4.125\n\n", None),
    "byte-order mark and decimal commas": (b"\xef\xbb\xbf1,5 2,25\n3,75 4\n", None),
}


def expect_reads_like_loadtxt(path, delimiter, library_path):
    info = fix_ascii_image(path, path.with_suffix(".fixed"), library=library_path)
    fixed = path.with_suffix(".fixed")
    assert info.reads_all, info.why_not_all()
    values = read_ascii_image(fixed, info.fields_per_line, info.data_line_count, library=library_path)
    expected = numpy.loadtxt(fixed, delimiter=delimiter, ndmin=2).T
    assert values.shape == expected.shape
    assert values.tobytes() == expected.tobytes()


@pytest.mark.parametrize("name", CASES)
def test_fixed_copy_reads_as_loadtxt_does(write_file, library_path, name):
    content, delimiter = CASES[name]
    path = write_file(content)
    expect_reads_like_loadtxt(path, delimiter, library_path)
    assert path.read_bytes() == content


@pytest.mark.parametrize("name", ["glass.dat", "klein.dat"])
def test_gnuplot_example_fixed(tmp_path, library_path, name):
    source = GNUPLOT_EXAMPLES / name
    if not source.exists():
        pytest.skip("gnuplot's examples (Debian's gnuplot-doc) are not installed: no %s" % source)
    path = tmp_path / name
    path.write_bytes(source.read_bytes())
    expect_reads_like_loadtxt(path, None, library_path)


def test_inspection_names_the_counts_of_the_fixed_copy(write_file, library_path):
    path = write_file(CASES["blocks between blank lines"][0])
    before = inspect(path, library=library_path)
    assert not before.reads_all
    fixed = fix_ascii_image(path, path.with_suffix(".fixed"), library=library_path)
    assert (before.fixed_fields_per_line, before.fixed_data_line_count) == fixed.shape == (3, 4)
    # Where a read takes every number as it is, or a fix does not make it
    # read whole, there is nothing to name.
    for content in (b"1 2\n3 4\n", CASES["empty cell"][0]):
        info = inspect(write_file(content, "other.txt"), library=library_path)
        assert (info.fixed_fields_per_line, info.fixed_data_line_count) == (0, 0), content


def test_never_over_the_file_it_reads(write_file, library_path):
    content = b"1 2\n\n3 4\n"
    path = write_file(content)
    with pytest.raises(ValueError):
        fix_ascii_image(path, path, library=library_path)
    link = path.with_name("link.txt")
    link.hardlink_to(path)
    with pytest.raises(ValueError):
        fix_ascii_image(path, link, library=library_path)
    assert path.read_bytes() == content
    assert sorted(p.name for p in path.parent.iterdir()) == ["image.txt", "link.txt"]
