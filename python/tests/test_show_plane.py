# SPDX-License-Identifier: MIT
"""The README's picture of a plane: the example draws it with matplotlib's
Agg backend, and docs/plane.png is that drawing."""
import importlib.util
import os
import struct
import subprocess
import sys

import pytest

from conftest import PYTHON_DIR, REPO_ROOT

EXAMPLE = PYTHON_DIR / "examples" / "show_plane.py"
PICTURE = REPO_ROOT / "docs" / "plane.png"


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


@pytest.mark.skipif(
    importlib.util.find_spec("matplotlib") is None, reason="needs matplotlib (Debian: python3-matplotlib)"
)
def test_the_example_draws_the_readme_picture(tmp_path, library_path):
    environment = dict(os.environ, QUOR_ASCII_IMAGE_LIBRARY=library_path, PYTHONPATH=str(PYTHON_DIR),
                       MPLCONFIGDIR=str(tmp_path))
    drawn = tmp_path / "plane.png"
    result = subprocess.run([sys.executable, str(EXAMPLE), str(drawn)], cwd=REPO_ROOT, env=environment,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    # the pixels may differ between matplotlib versions; the picture's size
    # and kind may not
    assert png_size(drawn) == png_size(PICTURE)
