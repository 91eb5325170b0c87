# SPDX-License-Identifier: MIT
"""Runs the tests of the Python module with pytest.

    python3 python/tests/run_tests.py [PYTEST ARGUMENTS]

QUOR_ASCII_IMAGE_LIBRARY names the library under test. Exits 77 (CTest's
"skipped") when numpy or pytest is missing, unless QUOR_PACKAGING_NO_SKIP is
set; pytest's own exit status otherwise, so finding no tests (5) fails.
"""

import importlib.util
import os
import sys


def main():
    missing = [module for module in ("numpy", "pytest") if importlib.util.find_spec(module) is None]
    if missing:
        print("%s lacks %s: Python tests skipped" % (sys.executable, " and ".join(missing)))
        return 1 if os.environ.get("QUOR_PACKAGING_NO_SKIP") else 77
    import pytest

    sys.dont_write_bytecode = True
    folder = os.path.dirname(os.path.abspath(__file__))
    return pytest.main(["-p", "no:cacheprovider", "-q", "-rs", folder] + sys.argv[1:])


# Worker processes that tests start (multiprocessing's spawn) import this
# file again under another name: they must not run the tests once more.
if __name__ == "__main__":
    sys.exit(main())
