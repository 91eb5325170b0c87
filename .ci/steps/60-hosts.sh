# SPDX-License-Identifier: MIT
# The README's examples beyond C and C++: C# under Mono, Node.js with koffi
# from npm, LuaJIT, and the Python examples that need more than numpy (a
# dask cluster, a matplotlib picture, mypy on a typed caller) and the
# agreement of inspect() with the tool's --inspect. Every tool is
# installed here, so a skipped test is a failure.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest python3 python3-numpy python3-pytest \
  python3-mypy python3-dask python3-distributed python3-matplotlib mono-devel luajit
# node may come from elsewhere than Debian, with its own npm
command -v npm >/dev/null || ci_install nodejs npm
cmake --preset ci >/dev/null
cmake --build --preset ci
export QUOR_PACKAGING_NO_SKIP=1
ctest --preset ci -L '^hosts$' --no-tests=error

log=$(mktemp)
trap 'rm -f "$log"' EXIT
QUOR_ASCII_IMAGE_LIBRARY="$PWD/build/ci/lib/libquor_ascii_image.so.1" QUOR_ASCII_IMAGE_DUMP="$PWD/build/ci/bin/ascii_image_dump" \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 python/tests/run_tests.py -k "dask or plane or mypy or tool" | tee "$log"
if grep -q "skipped" "$log"; then
  echo "a Python example's test was skipped"
  exit 1
fi
