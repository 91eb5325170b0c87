# Formatting and static analysis of the library's own sources.
set -euo pipefail
source .ci/lib.sh
ci_install clang-format clang-tidy
files=$(git ls-files '*.c' '*.cpp' '*.h')
clang-format --dry-run -Werror $files
cmake --preset ci >/dev/null
clang-tidy --quiet -p build/ci --warnings-as-errors='*' $(git ls-files 'src/*.cpp') 2>&1 | grep -v 'warnings generated' || true
test "${PIPESTATUS[0]}" -eq 0
