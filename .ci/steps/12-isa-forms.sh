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
# The forms are presets (cmake/presets/forms.json): ci-avx2, ci-baseline.
for form in avx2 baseline; do
  start=$SECONDS
  cmake --preset "ci-$form" >/dev/null
  cmake --build --preset "ci-$form"
  ctest --preset "ci-$form" -j2
  echo "=== $form form: build and tests in $((SECONDS - start)) s"
done
