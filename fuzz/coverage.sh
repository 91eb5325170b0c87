#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Line coverage of src/ reached by the fuzz corpora and regressions alone:
# builds the coverage preset, runs every replay program over fuzz/corpus and
# fuzz/regressions, and prints llvm-cov's report for the library's sources.
#   bash fuzz/coverage.sh            the report
#   bash fuzz/coverage.sh show       line by line, for finding what no input reaches
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/coverage
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --preset coverage >/dev/null
cmake --build --preset coverage --parallel "$jobs" >/dev/null
rm -rf "$build/profiles"
mkdir -p "$build/profiles"
objects=()
for program in "$build"/bin/*_replay; do
  LLVM_PROFILE_FILE="$build/profiles/%p.profraw" "$program" fuzz/corpus fuzz/regressions
  # The first program is llvm-cov's main object, every further one an -object.
  [ ${#objects[@]} -gt 0 ] && objects+=(-object)
  objects+=("$program")
done
llvm-profdata-14 merge -sparse "$build"/profiles/*.profraw -o "$build/corpus.profdata"
llvm-cov-14 "${1:-report}" -instr-profile="$build/corpus.profdata" "${objects[@]}" "$PWD/src"
