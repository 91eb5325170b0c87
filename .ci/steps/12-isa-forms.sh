# SPDX-License-Identifier: MIT
# The suite once more on the baseline form of an x86-64 build: without the
# AVX-512 batch kernels, which the other runs choose at run time on a
# processor that has them, so that both forms are held to the same tests.
# (The portable form has its own run in 10-linux.sh.)
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest
if [ "$(uname -m)" != x86_64 ]; then
  echo "12-isa-forms: not an x86-64 machine, nothing to do"
  exit 0
fi
cmake --preset ci -B build/ci-no-avx512 -DQUOR_USE_AVX512=0 >/dev/null
cmake --build build/ci-no-avx512
ctest --test-dir build/ci-no-avx512 --output-on-failure -j2
