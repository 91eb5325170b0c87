# SPDX-License-Identifier: MIT
# The README's two commands: the host tool on the sample file, then the
# Linux build with warnings as errors and the whole test suite; then the
# suite with the portable kernels alone (SSE2 compiled out), which no x86
# processor would otherwise run.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest binutils pkg-config \
  libisal-dev libzstd-dev liblzma-dev libbz2-dev
cmake --preset release >/dev/null && cmake --build --preset release &&
  build/release/bin/ascii_image_dump --inspect examples/sample.txt &&
  build/release/bin/ascii_image_dump examples/sample.txt 3 0 0 4 1
cmake --workflow --preset test
# The same suite built with clang, so that neither compiler's warnings slip in.
ci_install clang
cmake --workflow --preset test-clang
# The portable kernels on the host.
cmake --workflow --preset test-portable
