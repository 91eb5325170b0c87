# SPDX-License-Identifier: MIT
"""The README's dask example: a folder of files read as one dask array on a
local cluster of worker processes gives the values of reading them one by
one."""
import importlib.util
import os
import subprocess
import sys

import numpy
import pytest

from conftest import PYTHON_DIR
from quor_ascii_image import read_ascii_image

pytestmark = pytest.mark.skipif(
    importlib.util.find_spec("dask") is None or importlib.util.find_spec("distributed") is None,
    reason="needs dask and distributed (Debian: python3-dask, python3-distributed)",
)
EXAMPLE = PYTHON_DIR / "examples" / "read_folder_dask.py"


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("images")
    generator = numpy.random.default_rng(17)
    for k in range(12):
        planes = generator.normal(size=(3, 50)) * 10.0 ** generator.integers(-5, 5, size=(3, 50))
        lines = "".join("%r,%r;%r\n" % tuple(float(v) for v in column) for column in planes.T)
        (folder / ("image%02d.txt" % k)).write_text("# image %d\n* x y z\n%s# end\n" % (k, lines))
    return folder


def test_folder_on_a_local_cluster(folder, library_path, monkeypatch):
    # worker processes import the package and find the library as this one does
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([str(PYTHON_DIR), str(EXAMPLE.parent)]))
    monkeypatch.setenv("QUOR_ASCII_IMAGE_LIBRARY", library_path)
    sys.path.insert(0, str(EXAMPLE.parent))
    try:
        from read_folder_dask import read_folder
    finally:
        sys.path.remove(str(EXAMPLE.parent))
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            images = read_folder(folder)
            values = images.compute()
            workers = client.run(os.getpid)
    assert len(set(workers.values()) - {os.getpid()}) == 3  # three processes of their own
    one_by_one = numpy.stack([read_ascii_image(path) for path in sorted(folder.glob("*.txt"))])
    assert values.shape == (12, 3, 50)
    assert values.tobytes() == one_by_one.tobytes()


def test_the_example_runs(folder, library_path):
    environment = dict(os.environ, QUOR_ASCII_IMAGE_LIBRARY=library_path, PYTHONPATH=str(PYTHON_DIR))
    result = subprocess.run([sys.executable, str(EXAMPLE), str(folder)], env=environment, capture_output=True,
                            text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("(12, 3, 50) mean of each field:")
