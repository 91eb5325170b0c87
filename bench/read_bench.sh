#!/bin/sh
# SPDX-License-Identifier: MIT
# The whole read against its peers, in one run of the shared benchmark
# harness (../shared/bench): builds the release preset if needed, then runs
#   run.py --lib build/release/lib/libquor_ascii_image.so --verify
# which prints MB/s and ns per number of the library (row "lib") beside the
# peers, on the same files in the same run. Arguments go to run.py, e.g.
#   bench/read_bench.sh --mb 10              quick
#   bench/read_bench.sh --variants int,mixed --peers limit_read,block_ff,block_split
#   bench/read_bench.sh --chart docs/read_bench.png     the table drawn as well
#                                                        (bench/harness_chart.py)
#   bench/read_bench.sh --forms --pin 1 --chart docs/read_bench.png
# --forms runs the harness twice more, with limit_read alone beside the
# library's other forms (build_release_forms in bench/harness_path.sh): with
# the AVX-512 batch kernels left out, so that AVX2 is chosen where the
# processor has it, and with both sets left out; the chart draws the
# library's row of each.
# The harness's block_split row (its block reader, splitting fields and
# converting nothing) is the floor the whole read is measured against.
# Data and built peers go to $TMPDIR/aibench (or /tmp/aibench; with --mb N,
# $TMPDIR/aibench-Nmb), outside the repo. Needs gcc-12, g++-12, libfast-float-dev, python3-numpy and
# python3-pandas; node and npm for the DuckDB and Polars rows; python3-matplotlib
# for --chart.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

. bench/harness_path.sh

# --chart FILE and --forms are this script's own; every other argument goes
# to run.py.
chart=
forms=
previous=
for arg in "$@"; do
    shift
    if [ "$previous" = --chart ]; then
        chart=$arg
    elif [ "$arg" = --forms ]; then
        forms=1
    elif [ "$arg" != --chart ]; then
        set -- "$@" "$arg"
    fi
    previous=$arg
done

# Files of another size get a data folder of their own, so that a quick run
# does not replace the 100 MB files of the default folder.
mb=
previous=
for arg in "$@"; do
    case $arg in
    --data | --data=*) mb= && break ;;
    --mb=*) mb=${arg#--mb=} ;;
    *) [ "$previous" = --mb ] && mb=$arg ;;
    esac
    previous=$arg
done
if [ -n "$mb" ]; then
    set -- --data "${TMPDIR:-/tmp}/aibench-${mb}mb" "$@"
fi

[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j6 --target quor_ascii_image >/dev/null
if [ -z "$chart" ] && [ -z "$forms" ]; then
    exec /usr/bin/python3 "$harness/run.py" --lib build/release/lib/libquor_ascii_image.so --verify "$@"
fi
[ -n "$forms" ] && build_release_forms
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
status=0
/usr/bin/python3 "$harness/run.py" --lib build/release/lib/libquor_ascii_image.so --verify "$@" >"$tables/best" ||
    status=$?
cat "$tables/best"
if [ -n "$forms" ]; then
    for form in avx2 baseline; do
        echo "### the $form form: build/release-$form"
        /usr/bin/python3 "$harness/run.py" --lib "build/release-$form/lib/libquor_ascii_image.so" --verify "$@" \
            --peers limit_read >"$tables/$form" || status=$?
        cat "$tables/$form"
    done
    # The set the build as it stands chooses on this processor.
    best="baseline: no AVX2"
    grep -qw avx2 /proc/cpuinfo 2>/dev/null && best=AVX2
    grep -qw avx512bw /proc/cpuinfo 2>/dev/null && best=AVX-512
    set -- "$best=$tables/best" "AVX2 (AVX-512 left out)=$tables/avx2" "baseline (both left out)=$tables/baseline"
else
    set -- "$tables/best"
fi
if [ -n "$chart" ]; then
    /usr/bin/python3 bench/harness_chart.py "$@" "$chart"
    echo "chart: $chart"
fi
exit "$status"
