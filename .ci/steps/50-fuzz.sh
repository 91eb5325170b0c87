# SPDX-License-Identifier: MIT
# Builds every fuzz target that fuzz/CMakeLists.txt defines and runs each for
# a bounded time on a scratch copy of its seed corpus and the regression
# inputs. Any finding fails the step; each target's speed is printed.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_MAX_LEN   largest input tried (default 16384)
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build clang libclang-rt-14-dev
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
seconds=${FUZZ_SECONDS:-60}
max_len=${FUZZ_MAX_LEN:-16384}
no_aslr=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  no_aslr=(setarch "$(uname -m)" -R)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs"
targets=build/fuzz/fuzz_targets.txt
if [ ! -s "$targets" ]; then
  echo "no fuzz targets listed in $targets"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
summary=()
while read -r program; do
  case "$program" in /*) ;; *) program="$PWD/$program" ;; esac
  name=$(basename "$program")
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/regressions" "$work/artifacts"
  seeds="fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds/." "$work/corpus/"
  [ -d fuzz/regressions ] && cp -r fuzz/regressions/. "$work/regressions/"
  echo "--- $name for ${seconds} s ($(find "$work/corpus" -type f | wc -l) seeds)"
  set +e
  (cd "$work" && "${no_aslr[@]}" "$program" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" corpus regressions) \
    >"$work/log" 2>&1
  status=$?
  set -e
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$work/log" || true
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    tail -n 60 "$work/log"
    for artifact in "$work/artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "finding: $(basename "$artifact"), base64 (add it to fuzz/regressions/ once fixed):"
      base64 -w0 "$artifact"
      echo
    done
    echo "$name: FAILED (exit $status)"
    exit 1
  fi
  summary+=("$name: ${speed:-?} exec/s, ${executions:-?} executions in ${seconds} s")
done <"$targets"
printf '%s\n' "${summary[@]}"
