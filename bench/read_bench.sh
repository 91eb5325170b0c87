#!/bin/sh
# The whole read against its peers, in one run of the shared benchmark
# harness (../shared/bench): builds the release preset if needed, then runs
#   run.py --lib build/release/lib/libquor_ascii_image.so --verify
# which prints MB/s and ns per number of the library (row "lib") beside the
# peers, on the same files in the same run. Arguments go to run.py, e.g.
#   bench/read_bench.sh --mb 10              quick
#   bench/read_bench.sh --variants int,mixed --peers limit_read,block_ff,block_split
# With --split-only first, the row "lib" is the library built with a
# conversion that converts nothing (the reading and splitting alone), and the
# values are not verified.
# Data and built peers go to $TMPDIR/aibench (or /tmp/aibench; with --mb N,
# $TMPDIR/aibench-Nmb), outside the repo. Needs gcc-12, g++-12, libfast-float-dev, python3-numpy and
# python3-pandas; node and npm for the DuckDB and Polars rows.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

. bench/harness_path.sh

split_only=
if [ "${1:-}" = "--split-only" ]; then
    split_only=yes
    shift
fi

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

if [ -n "$split_only" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j6 --target quor_ascii_image_split_only >/dev/null
    exec /usr/bin/python3 "$harness/run.py" --lib build/bench/lib/libquor_ascii_image_split_only.so "$@"
fi
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j6 --target quor_ascii_image >/dev/null
exec /usr/bin/python3 "$harness/run.py" --lib build/release/lib/libquor_ascii_image.so --verify "$@"
