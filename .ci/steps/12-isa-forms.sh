# SPDX-License-Identifier: MIT
# The suite once more on each other form of an x86-64 build: the AVX2 form
# (the AVX-512 batch kernels left out, so that a processor with both
# chooses the AVX2 set, as one without AVX-512 does) and the baseline form
# (neither set, every read in turn). The other runs choose the best set at
# run time, so that every form is held to the same tests. (The portable
# form has its own run in 10-linux.sh.)
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest
if [ "$(uname -m)" != x86_64 ]; then
  echo "12-isa-forms: not an x86-64 machine, nothing to do"
  exit 0
fi
for form in "avx2 -DQUOR_USE_AVX512=0" "baseline -DQUOR_USE_AVX512=0 -DQUOR_USE_AVX2=0"; do
  set -- $form
  name=$1
  shift
  start=$SECONDS
  cmake --preset ci -B "build/ci-$name" "$@" >/dev/null
  cmake --build "build/ci-$name"
  ctest --test-dir "build/ci-$name" --output-on-failure -j2
  echo "=== $name form: build and tests in $((SECONDS - start)) s"
done
