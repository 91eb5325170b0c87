#!/bin/sh
# SPDX-License-Identifier: MIT
# What a user sees of one call, beside the harness's 100 MB table:
#  1. time per byte on files of 1 MB, 10 MB, 100 MB and 1 GB of each
#     VARIANT (whole lines of the shared harness's data): it stays flat;
#  2. a call on a file of 3 lines against plain open + fstat + read + close
#     of the same file.
#   bench/read_sizes.sh                    VARIANTS="int long" RUNS=5 by default
#   CPU=12 VARIANTS=short bench/read_sizes.sh
# The files are made from the harness's data ($TMPDIR/aibench, written first
# when missing) in $TMPDIR/quor_sizes, outside the repo: about 1.1 GB per
# variant. CPU pins every run to one processor.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/harness_path.sh

variants=${VARIANTS:-int long}
runs=${RUNS:-5}
source_dir=${TMPDIR:-/tmp}/aibench
work=${TMPDIR:-/tmp}/quor_sizes
pin=
[ -n "${CPU:-}" ] && pin="taskset -c $CPU"

cmake --preset bench >/dev/null
cmake --build --preset bench -j6 --target read_sizes >/dev/null
driver=build/bench/bin/read_sizes

harness_data "$source_dir"
mkdir -p "$work"

for variant in $variants; do
    original=$source_dir/$variant.txt
    for mb in 1 10 100 1000; do
        file=$work/${variant}_${mb}mb.txt
        [ -f "$file" ] && continue
        if [ "$mb" -le 100 ]; then
            head -c $((mb * 1000000)) "$original" | sed '$d' >"$file" # whole lines only
        else
            cp "$original" "$file"
            k=1
            while [ "$k" -lt $((mb / 100)) ]; do
                tail -n +3 "$original" >>"$file"
                k=$((k + 1))
            done
        fi
    done
    cat "$work/${variant}"_*mb.txt >/dev/null # into the page cache
    echo "## $variant: one call per file, median of $runs runs"
    # shellcheck disable=SC2086
    $pin "$driver" "$runs" "$work/${variant}_1mb.txt" "$work/${variant}_10mb.txt" "$work/${variant}_100mb.txt" \
        "$work/${variant}_1000mb.txt"
done

tiny=$work/tiny.txt
printf '# tiny\n# x y z\n1 10 100\n2 20 200\n3 30 300\n' >"$tiny"
echo "## a call on a tiny file"
$pin "$driver" --tiny 20000 "$tiny"
