# SPDX-License-Identifier: MIT
# Install into a temporary prefix, the CMake, pkg-config and dlopen consumers
# built against it, the Python module's tests and the README snippets: the
# tests labelled "packaging". The test workflow of 10-linux.sh runs them too,
# but skips those whose tools are missing; here the tools are installed and a
# skip is a failure, as is a pytest run that collects no test.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest binutils pkg-config python3 python3-numpy python3-pytest \
  libisal-dev libzstd-dev liblzma-dev libbz2-dev gnuplot-data zstd
cmake --preset ci >/dev/null
cmake --build --preset ci
export QUOR_PACKAGING_NO_SKIP=1
ctest --preset ci -L packaging -E '^packaging\.python$' --no-tests=error
ctest --preset ci -R '^packaging\.python$' --no-tests=error
