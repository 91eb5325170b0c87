#!/bin/sh
# SPDX-License-Identifier: MIT
# Scaling and memory of the whole read:
#  1. one read_ascii_image call per thread, each on a 100 MB file of its own,
#     for 1, 2, 4, 8 threads and one per CPU: total MB/s (median of RUNS runs
#     and the spread);
#  2. the peak resident set of one call on a 10 MB and on a 1 GB file, before
#     and after the call: the call adds the same few KiB (its stack) whatever
#     the file's size; the rest is the caller's array.
#   bench/read_scaling.sh                  VARIANTS="int long" RUNS=5 by default
#   VARIANTS=mixed RUNS=9 bench/read_scaling.sh
# The files are copies of the shared harness's data ($TMPDIR/aibench, made
# with fixed seeds; written first when missing) in $TMPDIR/quor_scaling,
# outside the repo: about 1.5 GB per variant, plus 1 GB for the memory test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/harness_path.sh

variants=${VARIANTS:-int long}
runs=${RUNS:-5}
cpus=$(nproc)
source_dir=${TMPDIR:-/tmp}/aibench
work=${TMPDIR:-/tmp}/quor_scaling

cmake --preset bench >/dev/null
cmake --build --preset bench -j6 --target read_scaling >/dev/null
driver=build/bench/bin/read_scaling

harness_data "$source_dir"
mkdir -p "$work"

counts=
for n in 1 2 4 8 "$cpus"; do
    [ "$n" -le "$cpus" ] && case " $counts " in *" $n "*) ;; *) counts="$counts $n" ;; esac
done

for variant in $variants; do
    original=$source_dir/$variant.txt
    lines=$(lines_of "$original")
    k=0
    while [ "$k" -lt "$cpus" ]; do
        copy=$work/${variant}_$k.txt
        if ! cmp -s "$original" "$copy"; then
            cp "$original" "$copy"
        fi
        k=$((k + 1))
    done
    cat "$work/${variant}"_*.txt >/dev/null # into the page cache
    echo "## $variant: $lines lines of 3 fields per file, one file per thread, $runs runs"
    for n in $counts; do
        files=
        k=0
        while [ "$k" -lt "$n" ]; do
            files="$files $work/${variant}_$k.txt"
            k=$((k + 1))
        done
        # shellcheck disable=SC2086
        "$driver" 3 "$lines" "$runs" $files
    done
done

echo "## peak memory of one call (int data)"
original=$source_dir/int.txt
small=$work/int_10mb.txt
large=$work/int_1gb.txt
if [ ! -f "$small" ]; then
    head -c 10000000 "$original" | sed '$d' >"$small" # whole lines only
fi
if [ ! -f "$large" ]; then
    cp "$original" "$large"
    k=1
    while [ "$k" -lt 10 ]; do
        tail -n +3 "$original" >>"$large"
        k=$((k + 1))
    done
fi
for file in "$small" "$large"; do
    "$driver" --memory 3 "$(lines_of "$file")" "$file"
done
