# SPDX-License-Identifier: MIT
"""Build of the Python package; the metadata lives in pyproject.toml.

Two things need code: the version, which is the C header's (read by the
package's own _version.py, then written into the built package as a plain
string), and a wheel that carries the library. Where a library file lies in
quor_ascii_image/ when the build runs (the release packaging puts it there),
it goes into the wheel beside the module and the wheel is tagged for the
platform; otherwise the wheel is pure Python and the module finds the library
elsewhere at run time.
"""

import pathlib
import runpy

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: sdist and plain builds only
    bdist_wheel = None

HERE = pathlib.Path(__file__).resolve().parent
PACKAGE = HERE / "quor_ascii_image"
VERSION = runpy.run_path(str(PACKAGE / "_version.py"))["__version__"]
LIBRARY_FILES = [
    "libquor_ascii_image.so.1",
    "quor_ascii_image.dll",
    "libquor_ascii_image.1.dylib",
    "libquor_ascii_image_inspection.so.1",
    "quor_ascii_image_inspection.dll",
    "libquor_ascii_image_inspection.1.dylib",
    "libquor_ascii_image_parallel.so.1",
    "quor_ascii_image_parallel.dll",
    "libquor_ascii_image_parallel.1.dylib",
    "libquor_ascii_image_sources.so.1",
    "quor_ascii_image_sources.dll",
    "libquor_ascii_image_sources.1.dylib",
]
CARRIED = [name for name in LIBRARY_FILES if (PACKAGE / name).is_file()]
# The definitions of inspect()'s counts, where the release packaging put them.
DOCUMENTS = [name for name in ["inspect.md"] if (PACKAGE / name).is_file()]


class build_py_with_version(build_py):
    def run(self):
        super().run()
        target = pathlib.Path(self.build_lib) / "quor_ascii_image" / "_version.py"
        target.write_text(
            '# SPDX-License-Identifier: MIT\n"""The version of the C library, written by the package build."""\n\n'
            "__version__ = %r\n" % VERSION,
            encoding="ascii",
        )


class DistributionOfLibrary(Distribution):
    """With a library inside, the package is installed where binaries go and
    its wheel is for one platform."""

    def has_ext_modules(self):
        return bool(CARRIED)


commands = {"build_py": build_py_with_version}
if bdist_wheel is not None:

    class bdist_wheel_for_library(bdist_wheel):
        """A wheel with the library is for one platform but any Python 3: the
        module reaches the library through ctypes, not the interpreter's C
        interface."""

        def get_tag(self):
            python, abi, platform = super().get_tag()
            return ("py3", "none", platform) if CARRIED else (python, abi, platform)

    commands["bdist_wheel"] = bdist_wheel_for_library

setup(
    version=VERSION,
    package_data={"quor_ascii_image": ["py.typed"] + CARRIED + DOCUMENTS},
    cmdclass=commands,
    distclass=DistributionOfLibrary,
)
