#!/bin/sh
# SPDX-License-Identifier: MIT
# One file on every core, in one run per variant:
#  1. one 1 GB file (a harness file's lines ten times) read by
#     read_ascii_image_parallel on 1, 2, 4, 8 and every thread, beside one
#     read_ascii_image call (min of RUNS runs, MB/s and the ratio);
#  2. the same total of bytes as one 100 MB file per thread, one
#     read_ascii_image call each (read_scaling, median of RUNS): the
#     many-files ceiling;
#  3. the shared harness on its 100 MB files, its "lib" row the parallel
#     read on every thread (bench/parallel_shim.c), beside the peers that
#     split one file, Polars and DuckDB on every thread.
#   bench/read_parallel.sh              VARIANTS="int long" RUNS=5 by default
# Files go to $TMPDIR/quor_scaling (about 2 GB per variant, shared with
# bench/read_scaling.sh) and the harness's to $TMPDIR/aibench.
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
cmake --build --preset bench -j6 --target read_parallel read_scaling quor_parallel_shim >/dev/null
harness_data "$source_dir"
mkdir -p "$work"
echo "## $(nproc) CPUs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

counts=
for n in 1 2 4 8 "$cpus"; do
    [ "$n" -le "$cpus" ] && case " $counts " in *" $n "*) ;; *) counts="$counts $n" ;; esac
done

for variant in $variants; do
    original=$source_dir/$variant.txt
    lines=$(lines_of "$original")
    large=$work/${variant}_1gb.txt
    if [ ! -f "$large" ]; then
        head -n 2 "$original" >"$large"
        k=0
        while [ "$k" -lt 10 ]; do
            tail -n +3 "$original" >>"$large"
            k=$((k + 1))
        done
    fi
    k=0
    files=
    while [ "$k" -lt "$cpus" ]; do
        copy=$work/${variant}_$k.txt
        cmp -s "$original" "$copy" || cp "$original" "$copy"
        files="$files $copy"
        k=$((k + 1))
    done
    cat "$large" $files >/dev/null # into the page cache
    echo "## $variant: one 1 GB file ($((lines * 10)) lines of 3 fields)"
    # shellcheck disable=SC2086
    build/bench/bin/read_parallel 3 $((lines * 10)) "$runs" "$large" $counts
    echo "## $variant: one 100 MB file per thread, $cpus threads (the many-files ceiling)"
    # shellcheck disable=SC2086
    build/bench/bin/read_scaling 3 "$lines" "$runs" $files
done

echo "## the harness: one 100 MB file, the parallel read on $cpus threads as 'lib', and the peers"
QUOR_BENCH_THREADS=$cpus /usr/bin/python3 "$harness/run.py" --data "$source_dir" --mb 100 --runs "$runs" \
    --variants int,short,long_csv --peers limit_read,polars,duckdb --verify \
    --lib "$root/build/bench/lib/libquor_parallel_shim.so"
