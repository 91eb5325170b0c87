# SPDX-License-Identifier: MIT
import importlib.util
import os
import subprocess
import sys

import pytest

from conftest import PYTHON_DIR


@pytest.mark.skipif(importlib.util.find_spec("mypy") is None, reason="needs mypy (Debian: python3-mypy)")
def test_a_typed_caller_passes_mypy(tmp_path):
    environment = dict(os.environ, MYPYPATH=str(PYTHON_DIR))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", str(tmp_path),
         str(PYTHON_DIR / "tests" / "typed_caller.py")],
        env=environment, capture_output=True, text=True,
    )
    assert result.returncode == 0, result.stdout + result.stderr
