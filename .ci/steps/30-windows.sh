# SPDX-License-Identifier: MIT
# The Windows DLLs, x86-64 and 32-bit x86, cross-built with mingw-w64 from the
# same sources, each with the whole test suite run under Wine.
set -euo pipefail
source .ci/lib.sh

# wine32 comes from the i386 architecture, whose package lists an update
# must fetch first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  unset CI_APT_UPDATED
fi
ci_install cmake ninja-build googletest clang-tidy \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386

jobs=$(nproc)

# The Win32 file layer, which the Linux lint step cannot parse, checked
# against the mingw-w64 headers of both targets.
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  gcc_dir=$(ls -d /usr/lib/gcc/"$triplet"/*-posix | sort -V | tail -n 1)
  log=$(mktemp)
  if ! clang-tidy --quiet --warnings-as-errors='*' src/ascii_image_reader/platform/file_source_win32.cpp \
      src/ascii_image_parallel/platform/file_range_win32.cpp src/worker_threads/platform/worker_threads_win32.cpp -- \
      --target="$triplet" -std=c++20 -fno-exceptions -fno-rtti -Iinclude -Isrc/ascii_image_reader -Isrc/ascii_image_parallel -Isrc/worker_threads \
      -isystem "$gcc_dir/include/c++" -isystem "$gcc_dir/include/c++/$triplet" >"$log" 2>&1; then
    grep -v 'warnings generated' "$log"
    exit 1
  fi
done

# One Wine prefix for both builds, in the build tree; the server needs its
# folder to exist. The server is started here, detached from every pipe, and
# stopped on exit: a server that a test starts inherits CTest's output pipes
# and keeps CTest waiting long after the test has ended. (Wine passes on only
# the low 8 bits of a program's exit code.)
mkdir -p build/wine-prefix
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wine EXIT
start=$SECONDS
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1
echo "=== Wine prefix ready in $((SECONDS - start)) s"

for preset in windows-x64 windows-x86; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # Under a parallel load Wine now and then fails to start a program at all
  # ("ShellExecuteEx failed: Internal error", no output of the test): a
  # test that fails is run once more. The same tests run on Linux, in the
  # steps before, without a second chance.
  ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
  echo "=== $preset: build and tests in $((SECONDS - start)) s"
done
