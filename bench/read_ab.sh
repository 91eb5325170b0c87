#!/bin/sh
# SPDX-License-Identifier: MIT
# The library of the working tree against that of another revision, both
# release builds, called in turn in one process (bench/read_ab.c) on the
# shared harness's 100 MB files: the minimum over side-by-side calls, which
# a shared host's swings between processes do not reach.
#   bench/read_ab.sh REVISION                VARIANTS="int short long long_csv mixed" CALLS=11
#   CPU=12 VARIANTS="long mixed" CALLS=21 bench/read_ab.sh origin/main
#   FORMS=1 CPU=1 bench/read_ab.sh origin/main
# REVISION is built from `git archive` in $TMPDIR/quor_ab/COMMIT, outside
# the repo, and kept for the next run. FORMS=1 adds the working tree's
# forms beside it, built with a batch kernel set left out
# (build/release-avx2: no AVX-512 set, so AVX2 is chosen where the processor
# has it; build/release-baseline: neither). Exit status 1 when the builds
# give different values. CPU pins the run to one processor.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/harness_path.sh

revision=${1:?usage: bench/read_ab.sh REVISION}
commit=$(git rev-parse --short "$revision^{commit}")
variants=${VARIANTS:-int short long long_csv mixed}
calls=${CALLS:-11}
source_dir=${TMPDIR:-/tmp}/aibench
work=${TMPDIR:-/tmp}/quor_ab
other=$work/$commit
pin=
[ -n "${CPU:-}" ] && pin="taskset -c $CPU"

if [ ! -f "$other/build/release/lib/libquor_ascii_image.so" ]; then
    rm -rf "$other"
    mkdir -p "$other"
    git archive "$commit" | tar -x -C "$other"
    (cd "$other" && cmake --preset release >/dev/null && cmake --build --preset release -j6 --target quor_ascii_image >/dev/null)
fi
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j6 --target quor_ascii_image >/dev/null
libraries=build/release/lib/libquor_ascii_image.so
if [ -n "${FORMS:-}" ]; then
    build_release_forms
    libraries="$libraries build/release-avx2/lib/libquor_ascii_image.so build/release-baseline/lib/libquor_ascii_image.so"
fi
cmake --preset bench >/dev/null
cmake --build --preset bench -j6 --target read_ab >/dev/null
driver=build/bench/bin/read_ab

harness_data "$source_dir"
for variant in $variants; do
    file=$source_dir/$variant.txt
    lines=$(lines_of "$file")
    cat "$file" >/dev/null # into the page cache
    echo "## $variant: $calls calls each, $commit first"
    # shellcheck disable=SC2086 # one word per library
    $pin "$driver" 3 "$lines" "$calls" "$file" "$other/build/release/lib/libquor_ascii_image.so" $libraries
done
