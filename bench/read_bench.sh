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

# --chart FILE is this script's own; every other argument goes to run.py.
chart=
previous=
for arg in "$@"; do
    shift
    if [ "$previous" = --chart ]; then
        chart=$arg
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
if [ -z "$chart" ]; then
    exec /usr/bin/python3 "$harness/run.py" --lib build/release/lib/libquor_ascii_image.so --verify "$@"
fi
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
/usr/bin/python3 "$harness/run.py" --lib build/release/lib/libquor_ascii_image.so --verify "$@" >"$table" || status=$?
cat "$table"
/usr/bin/python3 bench/harness_chart.py "$table" "$chart"
echo "chart: $chart"
exit "$status"
