# The Linux build with warnings as errors, and the whole test suite: the
# README's test command.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest binutils
cmake --workflow --preset test
