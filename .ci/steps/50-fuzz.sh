# SPDX-License-Identifier: MIT
# Builds every fuzz target that fuzz/CMakeLists.txt defines and runs each for
# a bounded time, with one worker per processor, each on a scratch copy of
# the target's seed corpus and the regression inputs. Any finding fails the
# step; the executions of every target and of the whole step are printed.
#   FUZZ_SECONDS   wall time per target (default 90; less where the target's
#                  line in fuzz_targets.txt names its most)
#   FUZZ_WORKERS   workers per target (default: the processors present)
#   FUZZ_MAX_LEN   largest input tried (default 16384)
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build clang libclang-rt-14-dev pkg-config libisal-dev libzstd-dev liblzma-dev libbz2-dev
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
seconds=${FUZZ_SECONDS:-90}
workers=${FUZZ_WORKERS:-$(nproc)}
max_len=${FUZZ_MAX_LEN:-16384}
no_aslr=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  no_aslr=(setarch "$(uname -m)" -R)
fi
# The library allocates nothing on the heap, so AddressSanitizer's
# quarantine (which finds a use after free) has nothing to find in it; the
# harnesses run about a quarter faster without it.
export ASAN_OPTIONS="quarantine_size_mb=0:thread_local_quarantine_size_kb=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs"
targets=build/fuzz/fuzz_targets.txt
if [ ! -s "$targets" ]; then
  echo "no fuzz targets listed in $targets"
  exit 1
fi

# Sums the stat:: line `name` over the workers' logs.
sum_stat() {
  local name=$1 total=0 value
  shift
  for log in "$@"; do
    value=$(sed -n "s/^stat::$name: *//p" "$log")
    total=$((total + ${value:-0}))
  done
  echo "$total"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
summary=()
step_executions=0
while read -r program most; do
  case "$program" in /*) ;; *) program="$PWD/$program" ;; esac
  name=$(basename "$program")
  target_seconds=$seconds
  if [ -n "$most" ] && [ "$most" -lt "$target_seconds" ]; then
    target_seconds=$most
  fi
  seeds="fuzz/corpus/${name#fuzz_}"
  echo "--- $name: $workers workers for ${target_seconds} s ($(find "$seeds" -type f 2>/dev/null | wc -l) seeds)"
  pids=()
  logs=()
  for worker in $(seq 1 "$workers"); do
    work="$scratch/$name/$worker"
    mkdir -p "$work/corpus" "$work/regressions" "$work/artifacts"
    [ -d "$seeds" ] && cp -r "$seeds/." "$work/corpus/"
    [ -d fuzz/regressions ] && cp -r fuzz/regressions/. "$work/regressions/"
    (cd "$work" && exec "${no_aslr[@]}" "$program" -seed="$worker" -max_total_time="$target_seconds" -max_len="$max_len" \
      -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" corpus regressions) \
      >"$work/log" 2>&1 &
    pids+=($!)
    logs+=("$work/log")
  done
  failed=0
  for k in "${!pids[@]}"; do
    status=0
    wait "${pids[$k]}" || status=$?
    work=$(dirname "${logs[$k]}")
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
      failed=1
      tail -n 60 "${logs[$k]}"
      for artifact in "$work/artifacts"/*; do
        [ -e "$artifact" ] || continue
        echo "finding: $(basename "$artifact"), base64 (add it to fuzz/regressions/ once fixed):"
        base64 -w0 "$artifact"
        echo
      done
      echo "$name worker $((k + 1)): FAILED (exit $status)"
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
  executions=$(sum_stat number_of_executed_units "${logs[@]}")
  speed=$(sum_stat average_exec_per_sec "${logs[@]}")
  step_executions=$((step_executions + executions))
  summary+=("$name: $executions executions in ${target_seconds} s by $workers workers ($speed exec/s in all, $((speed / workers)) per worker)")
done <"$targets"
printf '%s\n' "${summary[@]}"
echo "fuzzing: $step_executions executions in all"
