# SPDX-License-Identifier: MIT
import os
import pathlib
import shutil
import sys

import pytest

PYTHON_DIR = pathlib.Path(__file__).resolve().parent.parent
REPO_ROOT = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))


@pytest.fixture(scope="session")
def library_path():
    """The library under test, named by QUOR_ASCII_IMAGE_LIBRARY (CTest sets it)."""
    path = os.environ.get("QUOR_ASCII_IMAGE_LIBRARY")
    if not path:
        pytest.fail("set QUOR_ASCII_IMAGE_LIBRARY to the built library, e.g. build/ci/lib/libquor_ascii_image.so.1")
    return path


@pytest.fixture(scope="session")
def sample():
    return REPO_ROOT / "examples" / "sample.txt"


@pytest.fixture
def write_file(tmp_path):
    """Writes bytes to a new file under tmp_path and returns its path."""

    def write(content, name="image.txt"):
        path = tmp_path / name
        path.write_bytes(content)
        return path

    return write


@pytest.fixture
def package_copy(tmp_path):
    """A copy of the package outside the source tree, as an install has it
    (the version written in, as the build does); returns the folder to put on
    sys.path."""
    site = tmp_path / "site"
    ignored = shutil.ignore_patterns("__pycache__", "*.so*", "*.dll")
    shutil.copytree(PYTHON_DIR / "quor_ascii_image", site / "quor_ascii_image", ignore=ignored)
    (site / "quor_ascii_image" / "_version.py").write_text('__version__ = "0.0.0"\n')
    return site
