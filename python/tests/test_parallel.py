# SPDX-License-Identifier: MIT
"""One file read on many threads and block by block gives what one read
gives: the same values bit for bit, the same errors at the same lines."""
import importlib.util
import math
import os
import stat

import numpy
import pytest

from image_cases import CASES
import quor_ascii_image
from quor_ascii_image import AsciiImageContentError, iter_ascii_image_blocks, read_ascii_image


def _lines(count, seed):
    generator = numpy.random.default_rng(seed)
    values = generator.normal(size=(count, 3)) * 10.0 ** generator.integers(-30, 30, size=(count, 3))
    return b"".join(b"%r,%r;%r\n" % tuple(float(v) for v in row) for row in values)


@pytest.fixture(scope="module")
def large(tmp_path_factory):
    """A file of a few MB, large enough for parts on many threads."""
    path = tmp_path_factory.mktemp("large") / "large.txt"
    path.write_bytes(b"# header\n* x y z\n" + _lines(120_000, 3))
    return path


def _outcome(path, counts, extents, threads, library):
    try:
        return None, read_ascii_image(path, counts, extents, fill=-1.0, library=library, threads=threads)
    except AsciiImageContentError as error:
        return (error.status, error.data_line), error.values


OUTCOMES = {
    "every line": 120_000,
    "fewer lines": 99_999,
    "a short file": 120_001,
}


@pytest.mark.parametrize("lines", OUTCOMES.values(), ids=OUTCOMES.keys())
@pytest.mark.parametrize("threads", [None, 2, 7, 64])
def test_threads_give_one_read(large, library_path, threads, lines):
    one = _outcome(large, (3,), (lines,), 1, library_path)
    many = _outcome(large, (3,), (lines,), threads, library_path)
    assert many[0] == one[0]
    assert many[1].tobytes() == one[1].tobytes()


def test_a_missing_field_far_into_the_file(tmp_path, library_path):
    path = tmp_path / "gap.txt"
    path.write_bytes(_lines(50_000, 5) + b"1;2;3\n" + b"3\n" + _lines(50_000, 6))
    one = _outcome(path, (4,), (100_002,), 1, library_path)
    many = _outcome(path, (4,), (100_002,), 6, library_path)
    assert one[0] == (quor_ascii_image.ASCII_IMAGE_MISSING_FIELD, 50_001)
    assert many[0] == one[0]
    assert many[1].tobytes() == one[1].tobytes()


@pytest.mark.parametrize("name", CASES.keys())
def test_small_files_on_threads(name, write_file, library_path):
    path = write_file(CASES[name][0])
    for counts, extents in (((3,), (4,)), ((2,), (2,)), ((1,), (9,))):
        assert _outcome(path, counts, extents, 4, library_path)[0] == _outcome(path, counts, extents, 1, library_path)[0]


@pytest.mark.parametrize("lines_per_block", [1, 999, 50_000, 120_000, 10**6])
def test_blocks_join_into_one_read(large, library_path, lines_per_block):
    whole = read_ascii_image(large, (3,), (120_000,), library=library_path, threads=1)
    blocks = list(iter_ascii_image_blocks(large, (3,), (120_000,), lines_per_block, library=library_path))
    assert [first for first, _ in blocks] == list(range(0, 120_000, lines_per_block))
    assert all(block.shape == (3, min(lines_per_block, 120_000 - first)) for first, block in blocks)
    assert numpy.concatenate([block for _, block in blocks], axis=1).tobytes() == whole.tobytes()


def test_blocks_stop_where_one_read_fails(large, library_path):
    blocks = iter_ascii_image_blocks(large, (3,), (120_005,), 50_000, fill=-1.0, library=library_path)
    assert next(blocks)[0] == 0
    assert next(blocks)[0] == 50_000
    with pytest.raises(AsciiImageContentError) as raised:
        next(blocks)
    assert raised.value.status == quor_ascii_image.ASCII_IMAGE_SHORT_FILE
    assert raised.value.data_line == 120_000
    one = _outcome(large, (3,), (120_005,), 1, library_path)[1]
    assert raised.value.values.tobytes() == one[:, 100_000:].tobytes()


def test_blocks_of_what_cannot_be_read_in_parts(tmp_path, library_path):
    with pytest.raises(FileNotFoundError):
        next(iter_ascii_image_blocks(tmp_path / "none.txt", (3,), (1,), 10, library=library_path))
    with pytest.raises(ValueError):
        iter_ascii_image_blocks(tmp_path, (3,), (1,), 0, library=library_path)
    if hasattr(os, "mkfifo"):
        fifo = tmp_path / "fifo"
        os.mkfifo(fifo)
        assert stat.S_ISFIFO(os.stat(fifo).st_mode)
        with pytest.raises(ValueError, match="not a regular file"):
            iter_ascii_image_blocks(fifo, (3,), (1,), 10, library=library_path)


@pytest.mark.parametrize("threads", [0, -1, 1.5, True, "4"])
def test_threads_must_be_a_count(large, library_path, threads):
    with pytest.raises(ValueError):
        read_ascii_image(large, (3,), (1,), library=library_path, threads=threads)


@pytest.mark.skipif(
    importlib.util.find_spec("dask") is None or importlib.util.find_spec("distributed") is None,
    reason="needs dask and distributed (Debian: python3-dask, python3-distributed)",
)
def test_one_file_as_a_dask_array_on_a_local_cluster(large, library_path, monkeypatch):
    from dask.distributed import Client, LocalCluster

    from quor_ascii_image.dask import read_dask_array

    # worker processes import the package and find the libraries as this one does
    monkeypatch.setenv("QUOR_ASCII_IMAGE_LIBRARY", library_path)
    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            planes = read_dask_array(large, (3,), (120_000,), lines_per_block=17_000)
            assert planes.chunks == ((3,), (17_000,) * 7 + (1_000,))
            values = planes.compute()
            workers = client.run(os.getpid)
    assert len(set(workers.values()) - {os.getpid()}) == 3
    assert values.tobytes() == read_ascii_image(large, (3,), (120_000,), library=library_path, threads=1).tobytes()
    assert not math.isnan(values.sum())


@pytest.mark.skipif(
    importlib.util.find_spec("dask") is None or importlib.util.find_spec("distributed") is None,
    reason="needs dask and distributed (Debian: python3-dask, python3-distributed)",
)
def test_the_large_file_dask_example_runs(large, library_path):
    import subprocess
    import sys

    from conftest import PYTHON_DIR

    example = PYTHON_DIR / "examples" / "read_large_file_dask.py"
    environment = dict(os.environ, QUOR_ASCII_IMAGE_LIBRARY=library_path, PYTHONPATH=str(PYTHON_DIR))
    result = subprocess.run([sys.executable, str(example), str(large)], env=environment, capture_output=True,
                            text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.endswith("the same bits as one read: True\n")
