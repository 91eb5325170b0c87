# SPDX-License-Identifier: MIT
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# the concurrency tests under ThreadSanitizer, and the host tool of the ci
# build (step 10) under valgrind: no error and no byte left allocated.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build clang libclang-rt-14-dev libgtest-dev googletest valgrind g++ gcc pkg-config \
  libisal-dev libzstd-dev liblzma-dev libbz2-dev
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# The sanitizer runtimes of clang 14 cannot map their shadow memory when the
# kernel randomises mmap with more than 28 bits; such runs go without ASLR.
no_aslr=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  no_aslr=(setarch "$(uname -m)" -R)
fi

# library_interface and the packaging tests check the shipped library and
# unsanitized programs that load it, which a sanitized build is not.
echo "--- asan: every test but those of the shipped library"
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$jobs"
"${no_aslr[@]}" ctest --preset asan --parallel "$jobs"

echo "--- tsan: the concurrency tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --parallel "$jobs"
"${no_aslr[@]}" ctest --preset tsan --parallel "$jobs"

echo "--- valgrind: build/ci/bin/ascii_image_dump on examples/*.txt"
if [ ! -x build/ci/bin/ascii_image_dump ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci --parallel "$jobs"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for example in examples/*.txt; do
  # The example's own shape, and shapes that end in the other statuses.
  for shape in "1 1 1 2 2" "2 0 0 3 1" "0 0 0 0 0" "3 0 0 1 100" "1 0 0 -2 -3"; do
    # The tool exits 1 for a status other than OK; valgrind's verdict is its
    # error summary, which counts every leak kind as an error.
    set +e
    # shellcheck disable=SC2086 # the shape is five arguments
    valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all --log-file="$log" \
      build/ci/bin/ascii_image_dump "$example" $shape >/dev/null
    status=$?
    set -e
    if [ "$status" -gt 1 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
      echo "valgrind: $example $shape (exit $status)"
      cat "$log"
      exit 1
    fi
    echo "valgrind clean: $example $shape"
  done
done

# The compressed fixtures, whole and damaged, read and inspected through the
# sources library that the tool loads: no value of a damaged stream's
# unwritten bytes reaches the reader.
for fixture in tests/sources/*.txt.*; do
  for arguments in "--inspect" "1 0 0 5000 1"; do
    set +e
    # shellcheck disable=SC2086 # the arguments are words
    if [ "$arguments" = "--inspect" ]; then
      valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all --log-file="$log" \
        build/ci/bin/ascii_image_dump --inspect "$fixture" >/dev/null 2>&1
    else
      valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all --log-file="$log" \
        build/ci/bin/ascii_image_dump "$fixture" $arguments >/dev/null 2>&1
    fi
    status=$?
    set -e
    if [ "$status" -gt 1 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
      echo "valgrind: $fixture $arguments (exit $status)"
      cat "$log"
      exit 1
    fi
  done
done
echo "valgrind clean: tests/sources/*"
