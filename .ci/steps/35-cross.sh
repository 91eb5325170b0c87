# SPDX-License-Identifier: MIT
# The whole suite on two other processors, cross-built with g++ 12 and run
# under qemu-user: 64-bit ARM (aarch64) and big-endian IBM Z (s390x). No
# GoogleTest package exists for these targets here, so the build makes it
# from Debian's sources (cmake/googletest_from_source.cmake). The packaging
# tests install and run the tool and build their consumers with the cross
# compiler; a skipped one fails the step.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build googletest pkg-config qemu-user g++-aarch64-linux-gnu g++-s390x-linux-gnu

jobs=$(nproc)
export QUOR_PACKAGING_NO_SKIP=1
for preset in linux-aarch64 linux-s390x; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  echo "=== $preset: build and tests in $((SECONDS - start)) s"
done
