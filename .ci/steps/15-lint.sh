# SPDX-License-Identifier: MIT
# Formatting and static analysis of the library's own sources.
set -euo pipefail
source .ci/lib.sh
ci_install clang-format clang-tidy pkg-config libisal-dev libzstd-dev liblzma-dev libbz2-dev
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
cmake --preset ci >/dev/null
log=$(mktemp)
if ! git ls-files -z 'src/*.cpp' ':!:*_win32.cpp' | xargs -0 clang-tidy --quiet -p build/ci --warnings-as-errors='*' >"$log" 2>&1; then
  grep -v 'warnings generated' "$log"
  exit 1
fi
# Every source file names its licence in its first lines.
missing=$(git ls-files -z '*.c' '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' '*CMakeLists.txt' \
  '*.cs' '*.js' '*.lua' '*.m' '*.R' '*.Rd' '*.pro' | xargs -0 grep -L -m1 'SPDX-License-Identifier: MIT' || true)
if [ -n "$missing" ]; then
  echo "files without an SPDX line:"; echo "$missing"; exit 1
fi
