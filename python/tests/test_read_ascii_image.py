# SPDX-License-Identifier: MIT
import faulthandler
import math
import os
import pickle
import shutil
import signal
import subprocess
import sys
import threading
import time

import numpy
import pytest

import quor_ascii_image
from conftest import PYTHON_DIR, REPO_ROOT
from quor_ascii_image import AsciiImageError, read_ascii_image

NAN = math.nan
FILE_NAME = {"win32": "quor_ascii_image.dll", "darwin": "libquor_ascii_image.1.dylib"}.get(
    sys.platform, "libquor_ascii_image.so.1"
)
INSPECTION_FILE_NAME = FILE_NAME.replace("quor_ascii_image", "quor_ascii_image_inspection")
SAMPLE_PLANES = [[1, 2, 3, 4], [10, 20, 30, 40], [100, 200, 300, NAN]]


def test_sample_reads_into_planes(sample, library_path):
    values = read_ascii_image(sample, (1, 1, 1), (2, 2), library=library_path)
    assert values.dtype == numpy.float64
    assert values.flags.c_contiguous
    numpy.testing.assert_array_equal(values, SAMPLE_PLANES)


def test_untouched_slots_keep_the_fill_value(sample, library_path):
    values = read_ascii_image(sample, 3, 4, fill=-7.5, library=library_path)
    assert values[2, 3] == -7.5
    assert values[0, 0] == 1


@pytest.mark.parametrize("kind", ["str", "bytes", "pathlike", "relative"])
def test_path_types(sample, library_path, kind, monkeypatch):
    if kind == "relative":
        monkeypatch.chdir(sample.parent)
    path = {"str": str(sample), "bytes": os.fsencode(sample), "pathlike": sample, "relative": sample.name}[kind]
    numpy.testing.assert_array_equal(read_ascii_image(path, (1, 1, 1), (2, 2), library=library_path), SAMPLE_PLANES)


def test_non_ascii_file_name(write_file, library_path):
    path = write_file(b"1 2\n", name="d\u00e9j\u00e0 vu.txt")
    numpy.testing.assert_array_equal(read_ascii_image(path, 2, 1, library=library_path), [[1], [2]])


@pytest.mark.parametrize(
    "field_counts, extents, shape",
    [
        ((2, 0, 1), (-2, -3), (3, 6)),  # only the sum and the product count
        (3, 0, (3, 0)),  # no data line wanted: empty, the file is not read further
        (3, (-1, 4), (3, 0)),
        ((-1, 0, 0), 4, (0, 4)),  # data lines counted, nothing stored
    ],
)
def test_shapes_follow_the_sum_and_product(write_file, library_path, field_counts, extents, shape):
    path = write_file(b"".join(b"%d %d %d\n" % (i, 10 * i, 100 * i) for i in range(6)))
    values = read_ascii_image(path, field_counts, extents, library=library_path)
    assert values.shape == shape
    if shape == (3, 6):
        numpy.testing.assert_array_equal(values[2], [0, 100, 200, 300, 400, 500])


@pytest.mark.parametrize(
    "content, extents, status, name, left",
    [
        (b"", 1, -2, "ASCII_IMAGE_NO_DATA_LINE", [[NAN], [NAN], [NAN]]),
        (b"# header only\n* and another\n", 1, -2, "ASCII_IMAGE_NO_DATA_LINE", [[NAN], [NAN], [NAN]]),
        (b"1 2 3\n4 5 6\n", 3, -3, "ASCII_IMAGE_SHORT_FILE", [[1, 4, NAN], [2, 5, NAN], [3, 6, NAN]]),
        (b"1 2 3\n4\n", 2, -4, "ASCII_IMAGE_MISSING_FIELD", [[1, 4], [2, NAN], [3, NAN]]),
    ],
)
def test_failures_raise_with_status_and_file(write_file, library_path, content, extents, status, name, left):
    path = write_file(content)
    with pytest.raises(AsciiImageError) as caught:
        read_ascii_image(path, 3, extents, library=library_path)
    error = caught.value
    assert (error.status, error.name, error.path) == (status, name, path)
    assert name in str(error) and str(path) in str(error)
    # what the call wrote before the failure stays, the rest keeps the fill
    numpy.testing.assert_array_equal(error.values, left)


def test_open_failures(tmp_path, library_path):
    for path in [tmp_path / "missing.txt", tmp_path, ""]:
        with pytest.raises(AsciiImageError) as caught:
            read_ascii_image(path, 1, 1, library=library_path)
        assert caught.value.status == quor_ascii_image.ASCII_IMAGE_OPEN_FAILED
        assert "ASCII_IMAGE_OPEN_FAILED" in str(caught.value)


def test_error_survives_pickling(write_file, library_path):
    with pytest.raises(AsciiImageError) as caught:
        read_ascii_image(write_file(b""), 1, 1, library=library_path)
    copy = pickle.loads(pickle.dumps(caught.value))
    assert (copy.status, copy.name, str(copy)) == (caught.value.status, caught.value.name, str(caught.value))


@pytest.mark.parametrize(
    "field_counts, extents, error",
    [
        ((2**31, 0, 0), 1, ValueError),  # an argument beyond int32
        ((2**30, 2**30, 0), 1, ValueError),  # a sum beyond int32
        (1, (2**16, 2**15), ValueError),  # a product beyond int32
        ((1, 1, 1, 1), 1, ValueError),
        (1, (1, 1, 1), ValueError),
        ((), 1, ValueError),
        (1.0, 1, TypeError),
        (1, (2, "3"), TypeError),
        ({3: "x"}, 1, TypeError),  # a mapping is not taken as its keys
        (3, {2: 0}, TypeError),
        ({1, 2}, 1, TypeError),  # nor a set, which has no order
    ],
)
def test_bad_shapes_are_rejected_before_the_call(sample, field_counts, extents, error):
    with pytest.raises(error):
        read_ascii_image(sample, field_counts, extents, library="no library is loaded for a bad shape")


@pytest.mark.parametrize("fill, error", [(10**400, ValueError), (-(10**400), ValueError), ("0", TypeError)])
def test_a_fill_that_is_no_float64_is_refused(sample, fill, error):
    with pytest.raises(error, match="fill"):
        read_ascii_image(sample, 3, 4, fill=fill, library="no library is loaded for a bad fill")


@pytest.mark.parametrize(
    "field_counts, extents, status, data_line",
    [
        (1, 2**29, quor_ascii_image.ASCII_IMAGE_SHORT_FILE, 2),  # 4 GiB of slots for 12 bytes
        (3, 2**28, quor_ascii_image.ASCII_IMAGE_SHORT_FILE, 2),
        ((2**28, 2**28), 1, quor_ascii_image.ASCII_IMAGE_MISSING_FIELD, 0),
        (5, 2**26, quor_ascii_image.ASCII_IMAGE_MISSING_FIELD, 0),  # a field fails before the lines
    ],
)
def test_counts_no_file_of_its_size_can_fill_give_the_status_without_the_array(
    write_file, library_path, field_counts, extents, status, data_line
):
    """The array of such a read would be allocated and filled with the fill
    value before the read fails: the status comes without it, and the
    error names the data line as a read's error does."""
    path = write_file(b"1 2 3\n4 5 6\n")
    with pytest.raises(AsciiImageError) as caught:
        read_ascii_image(path, field_counts, extents, library=library_path)
    error = caught.value
    assert (error.status, error.values, error.data_line) == (status, None, data_line)
    if status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE:
        assert "the file ends after %d data line" % data_line in str(error)
    else:
        assert "line %d of the file has" % (data_line + 1) in str(error)


def test_counts_a_file_of_its_size_can_fill_are_read_as_ever(write_file, library_path):
    """The bound is the most the file can hold: 12 bytes hold at most 13
    lines (a line is at least one byte), and a read that fails within them
    still gives the array it wrote."""
    path = write_file(b"1 2 3\n4 5 6\n")
    with pytest.raises(AsciiImageError) as caught:
        read_ascii_image(path, 1, 13, library=library_path)
    assert caught.value.status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE
    numpy.testing.assert_array_equal(caught.value.values[0, :3], [1, 4, NAN])


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="needs named pipes")
def test_a_failed_read_of_a_fifo_returns_at_once(tmp_path, library_path):
    """The failure of a read of a FIFO is not located by opening it again:
    its writer has gone, and that open would wait for ever."""
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)

    def write():
        with open(fifo, "wb") as writer:
            writer.write(b"1 2 3\n4 5 6\n")

    writer = threading.Thread(target=write)
    writer.start()
    faulthandler.dump_traceback_later(60, exit=True)  # the fault hangs: end the run
    try:
        with pytest.raises(AsciiImageError) as caught:
            read_ascii_image(fifo, 3, 5, library=library_path)
    finally:
        faulthandler.cancel_dump_traceback_later()
        writer.join()
    assert caught.value.status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE
    numpy.testing.assert_array_equal(caught.value.values[:, :2], [[1, 4], [2, 5], [3, 6]])


@pytest.fixture
def ctrl_c_raises():
    """SIGINT raising KeyboardInterrupt, as in an interactive Python. A
    process that a shell starts in the background without job control
    inherits SIGINT ignored, and Python then leaves it ignored: the tests
    that send it would wait for an interrupt that never comes."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.mark.skipif(not hasattr(signal, "SIGINT") or sys.platform == "win32", reason="needs POSIX signals")
def test_ctrl_c_ends_a_read_that_waits_for_a_writer(tmp_path, library_path, ctrl_c_raises):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    faulthandler.dump_traceback_later(60, exit=True)  # an interrupt that is lost hangs: end the run
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            read_ascii_image(fifo, 3, 1, library=library_path)
    finally:
        faulthandler.cancel_dump_traceback_later()
        timer.join()
        with open(fifo, "wb"):  # the read left behind ends with the input
            pass


def test_ctrl_c_in_read_many_drops_the_reads_not_begun(write_file, library_path, monkeypatch, ctrl_c_raises):
    """Each read waits until the interrupt is sent: after it no queued read
    starts, and read_many does not wait for them."""
    paths = [write_file(b"1\n", name="%d.txt" % k) for k in range(40)]
    started = []
    interrupted = threading.Event()

    def read(path, *arguments):
        started.append(path)
        interrupted.wait(10)

    def interrupt():
        while not started:
            time.sleep(0.01)
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(0.2)  # the main thread takes the signal first
        interrupted.set()

    monkeypatch.setattr(quor_ascii_image._reader, "read_ascii_image", read)
    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            quor_ascii_image.read_many(paths, 1, 1, library=library_path, max_workers=2)
    finally:
        interrupted.set()
        sender.join()
    time.sleep(0.2)  # a queued read would have begun by now
    assert len(started) <= 2


def test_zero_byte_in_path_is_rejected(sample, library_path):
    # Passed on, the name would end at the zero byte and another file open.
    with pytest.raises(ValueError):
        read_ascii_image(str(sample) + "\0ignored", 1, 1, library=library_path)


def test_library_lookup_order(sample, library_path, monkeypatch):
    monkeypatch.setenv("QUOR_ASCII_IMAGE_LIBRARY", os.path.join(os.sep, "nonexistent", "libnothing.so"))
    # the explicit argument comes first
    numpy.testing.assert_array_equal(read_ascii_image(sample, 3, 4, library=library_path), SAMPLE_PLANES)
    # then the environment variable, whose library does not exist: an error,
    # not a reason to look further
    with pytest.raises(quor_ascii_image.LibraryNotFoundError, match="QUOR_ASCII_IMAGE_LIBRARY names .*libnothing.so"):
        read_ascii_image(sample, 3, 4)
    monkeypatch.setenv("QUOR_ASCII_IMAGE_LIBRARY", library_path)
    numpy.testing.assert_array_equal(read_ascii_image(sample, 3, 4), SAMPLE_PLANES)


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="names the C library of Linux")
def test_a_library_without_the_function_is_a_load_failure(sample):
    with pytest.raises(OSError, match="read_ascii_image"):
        read_ascii_image(sample, 3, 4, library="libc.so.6")


def run_python(script, environment, cwd=None):
    return subprocess.run([sys.executable, "-c", script], env=environment, cwd=cwd, capture_output=True, text=True)


def environment_without_library(**extra):
    """This process's environment with nothing that points at a library."""
    environment = {k: v for k, v in os.environ.items() if k not in ("QUOR_ASCII_IMAGE_LIBRARY", "LD_LIBRARY_PATH")}
    environment.update(extra)
    return environment


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the loader path variable differs by platform")
def test_platform_loader_finds_the_library_by_file_name(sample, library_path, package_copy):
    """Outside a source checkout, with nothing beside the module and no
    environment variable, the module asks the loader for
    libquor_ascii_image.so.1 (here through LD_LIBRARY_PATH)."""
    environment = environment_without_library(
        LD_LIBRARY_PATH=os.path.dirname(os.path.abspath(library_path)), PYTHONPATH=str(package_copy)
    )
    script = "import quor_ascii_image as q; print(q.find_library(), q.read_ascii_image(%r, 3, 4)[1].tolist())" % str(sample)
    result = run_python(script, environment)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "libquor_ascii_image.so.1 [10.0, 20.0, 30.0, 40.0]\n"


def test_the_library_beside_the_module_comes_first(sample, library_path, package_copy):
    """Where a wheel puts it: used even when the environment variable names
    another file."""
    beside = package_copy / "quor_ascii_image" / FILE_NAME
    shutil.copyfile(library_path, beside)
    environment = environment_without_library(
        QUOR_ASCII_IMAGE_LIBRARY=os.path.join(os.sep, "nonexistent", "libnothing.so"), PYTHONPATH=str(package_copy)
    )
    script = "import quor_ascii_image as q; print(q.find_library()); print(q.read_ascii_image(%r, 3, 4)[0].tolist())"
    result = run_python(script % str(sample), environment, cwd=package_copy.parent)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "%s\n[1.0, 2.0, 3.0, 4.0]\n" % beside


def test_a_missing_library_is_reported_with_every_place_looked_at(sample, package_copy):
    environment = environment_without_library(PYTHONPATH=str(package_copy))
    script = "import quor_ascii_image as q; q.read_ascii_image(%r, 3, 4)" % str(sample)
    result = run_python(script, environment)
    assert result.returncode != 0
    text = result.stderr
    assert "LibraryNotFoundError: quor_ascii_image: cannot find the library %s. Looked at:" % FILE_NAME in text
    assert str(package_copy / "quor_ascii_image" / FILE_NAME) in text
    assert "QUOR_ASCII_IMAGE_LIBRARY: not set" in text
    assert "the platform's loader" in text
    assert "Set QUOR_ASCII_IMAGE_LIBRARY to the library's path, or pass library=PATH." in text


def test_the_inspection_library_is_found_beside_the_reader_or_by_its_variable(
    sample, library_path, package_copy, tmp_path
):
    """Beside the reader that QUOR_ASCII_IMAGE_LIBRARY names, else where
    QUOR_ASCII_IMAGE_INSPECTION_LIBRARY says; without it, a read with counts
    still works and only the finding of counts fails, naming every place."""
    alone = tmp_path / "reader_alone"
    alone.mkdir()
    shutil.copyfile(library_path, alone / FILE_NAME)
    inspection = os.path.join(os.path.dirname(os.path.abspath(library_path)), INSPECTION_FILE_NAME)
    script = (
        "import quor_ascii_image as q\n"
        "print(q.read_ascii_image(%r, 3, 4)[0].tolist())\n"
        "try:\n"
        "    print(q.inspect(%r).shape)\n"
        "except q.LibraryNotFoundError as error:\n"
        "    print(str(error).splitlines()[0])\n"
        "    print('QUOR_ASCII_IMAGE_INSPECTION_LIBRARY: not set' in str(error))\n"
    ) % (str(sample), str(sample))
    for extra, last_lines in [
        ({}, "quor_ascii_image: cannot find the library %s. Looked at:\nTrue\n" % INSPECTION_FILE_NAME),
        ({"QUOR_ASCII_IMAGE_INSPECTION_LIBRARY": inspection}, "(3, 4)\n"),
    ]:
        environment = environment_without_library(
            QUOR_ASCII_IMAGE_LIBRARY=str(alone / FILE_NAME), PYTHONPATH=str(package_copy), **extra
        )
        result = run_python(script, environment, cwd=tmp_path)
        assert result.returncode == 0, result.stderr
        assert result.stdout == "[1.0, 2.0, 3.0, 4.0]\n" + last_lines
    environment = environment_without_library(QUOR_ASCII_IMAGE_LIBRARY=library_path, PYTHONPATH=str(package_copy))
    result = run_python(script, environment, cwd=tmp_path)
    assert (result.returncode, result.stdout) == (0, "[1.0, 2.0, 3.0, 4.0]\n(3, 4)\n"), result.stderr


def test_a_source_checkout_finds_its_build_tree(sample, monkeypatch):
    """Right after the README's build, no variable needed."""
    folder = "bin" if sys.platform == "win32" else "lib"
    built = [REPO_ROOT / "build" / preset / folder / FILE_NAME for preset in ("release", "ci")]
    built = [path for path in built if path.is_file()]
    if not built:
        pytest.skip("neither build/release nor build/ci holds a library")
    monkeypatch.delenv("QUOR_ASCII_IMAGE_LIBRARY", raising=False)
    assert quor_ascii_image.find_library() == str(built[0])
    numpy.testing.assert_array_equal(read_ascii_image(sample, 3, 4), SAMPLE_PLANES)


def test_many_threads_at_once(write_file, library_path):
    """Each thread reads its own file and the shared sample, over and over;
    ctypes drops the GIL, so the calls really overlap."""
    files = [write_file(b"# thread %d\n" % t + b"".join(b"%d,%d\n" % (t, i) for i in range(500)), "t%d.txt" % t)
             for t in range(8)]
    failures = []
    start = threading.Barrier(len(files))

    def work(t):
        start.wait()
        for _ in range(50):
            values = read_ascii_image(files[t], 2, 500, library=library_path)
            if not (values[0] == t).all() or not (values[1] == numpy.arange(500)).all():
                failures.append(t)
                return

    threads = [threading.Thread(target=work, args=(t,)) for t in range(len(files))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="needs named pipes")
def test_the_call_releases_the_gil(tmp_path, library_path):
    """A read of a named pipe waits inside the library for a writer; this
    thread can only be that writer while the call does not hold the GIL."""
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    result = {}

    def read():
        result["values"] = read_ascii_image(fifo, 2, 1, library=library_path)

    reader = threading.Thread(target=read)
    faulthandler.dump_traceback_later(60, exit=True)  # a held GIL deadlocks: end the run
    try:
        reader.start()
        with open(fifo, "wb") as writer:
            writer.write(b"1 2\n")
        reader.join()
    finally:
        faulthandler.cancel_dump_traceback_later()
    numpy.testing.assert_array_equal(result["values"], [[1], [2]])


def test_matches_numpy_loadtxt_on_a_comma_separated_file(write_file, library_path):
    """Bit for bit the values that numpy reads from the same plain CSV file
    (numpy's parsing is correctly rounded)."""
    generator = numpy.random.default_rng(20261222)
    table = numpy.concatenate(
        [
            generator.normal(size=(200, 4)),
            generator.uniform(-1e6, 1e6, size=(200, 4)).round(3),
            numpy.ldexp(generator.uniform(0.5, 1, size=(200, 4)), generator.integers(-1074, 1024, size=(200, 4))),
        ]
    )
    table[0] = [0.1, -0.0, 5e-324, 1.7976931348623157e308]
    text = "# x,y,z,w\n" + "".join(",".join(repr(float(v)) for v in row) + "\n" for row in table)
    path = write_file(text.encode())
    expected = numpy.loadtxt(path, delimiter=",").T
    values = read_ascii_image(path, 4, len(table), library=library_path)
    assert values.shape == expected.shape
    mismatches = numpy.flatnonzero(values.view(numpy.uint64) != expected.view(numpy.uint64))
    assert mismatches.size == 0, ["%r read as %r" % (expected.flat[k], values.flat[k]) for k in mismatches[:10]]


def test_version_is_the_projects():
    """The build's version (CTest passes it), which the module reads from the
    C header."""
    expected = os.environ.get("QUOR_ASCII_IMAGE_EXPECTED_VERSION")
    if not expected:
        pytest.skip("QUOR_ASCII_IMAGE_EXPECTED_VERSION is not set")
    assert quor_ascii_image.__version__ == expected


def test_readme_example_runs(library_path):
    environment = dict(os.environ, QUOR_ASCII_IMAGE_LIBRARY=library_path, PYTHONPATH=str(PYTHON_DIR))
    result = subprocess.run(
        [sys.executable, str(PYTHON_DIR / "examples" / "read_sample.py")],
        cwd=REPO_ROOT,
        env=environment,
        capture_output=True,
        text=True,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == (PYTHON_DIR / "examples" / "read_sample.out").read_text()
