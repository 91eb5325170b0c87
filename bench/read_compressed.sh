#!/bin/sh
# SPDX-License-Identifier: MIT
# Compressed reads, one thread, beside decompression alone and the peers:
#  1. the gzip inflaters Debian has (ISA-L's igzip, zlib, libdeflate), each
#     inflating the .gz to nothing: the sources library uses the fastest;
#  2. per format (gzip, zstd, xz, bzip2): the content decompressed alone by
#     the library the sources library uses, in the 32 KiB blocks the reader
#     asks for, and read_ascii_image_file of the same file, best of RUNS;
#     the ratio of their speeds, and the read's processor time (all its
#     threads: past its first 256 KiB a content is decompressed on a
#     thread of its own, overlapped with the read);
#  3. numpy.loadtxt and pandas.read_csv (C engine) on the same .gz, one
#     run each (numpy only where the delimiters are spaces).
#   bench/read_compressed.sh                  VARIANTS="short mixed" RUNS=5
#   CPU=10,11 VARIANTS=short bench/read_compressed.sh
# PYTHON names the Python with numpy and pandas (python3 by default).
# The harness's data ($TMPDIR/aibench, written first when missing) is
# compressed into $TMPDIR/quor_compressed, outside the repo. CPU pins every
# run to the processors it lists (two let the read's decompression
# overlap). Needs gzip, zstd, xz-utils, bzip2, libdeflate-dev, zlib1g-dev,
# python3-numpy and python3-pandas.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/harness_path.sh

variants=${VARIANTS:-short mixed}
runs=${RUNS:-5}
source_dir=${TMPDIR:-/tmp}/aibench
work=${TMPDIR:-/tmp}/quor_compressed
pin=
[ -n "${CPU:-}" ] && pin="taskset -c $CPU"

cmake --preset release >/dev/null
cmake --build --preset release -j6 --target quor_ascii_image_sources >/dev/null
mkdir -p "$work"
driver=$work/read_compressed
cc -std=c11 -O2 -Wall -Wextra bench/read_compressed.c -Iinclude -Lbuild/release/lib \
  -Wl,-rpath,"$root/build/release/lib" -lquor_ascii_image_sources -lisal -lz -ldeflate -lzstd -llzma -lbz2 \
  -o "$driver"

harness_data "$source_dir"
# One thread for numpy's and pandas' libraries too.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 MKL_NUM_THREADS=1
for variant in $variants; do
  text=$source_dir/$variant.txt
  lines=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['variants'][sys.argv[2]]['lines'])" \
    "$source_dir/manifest.json" "$variant")
  fields=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['fields'])" "$source_dir/manifest.json")
  for format in gz zst xz bz2; do
    packed=$work/$variant.txt.$format
    if [ ! -s "$packed" ]; then
      case $format in
      gz) gzip -6 -c "$text" >"$packed" ;;
      zst) zstd -q -3 -c "$text" >"$packed" ;;
      xz) xz -6 -T1 -c "$text" >"$packed" ;;
      bz2) bzip2 -9 -c "$text" >"$packed" ;;
      esac
    fi
  done
  echo "== $variant: $(wc -c <"$text") bytes, $lines lines of $fields fields"
  echo "-- gzip inflaters, to nothing"
  RUNS=$runs $pin "$driver" inflaters "$work/$variant.txt.gz"
  echo "-- format   alone MB/s   read MB/s   read / alone   read processor s"
  for format in gz zst xz bz2; do
    packed=$work/$variant.txt.$format
    alone=$(RUNS=$runs $pin "$driver" alone "$packed" | awk '{print $2}')
    timing=$(RUNS=$runs $pin "$driver" read "$packed" "$fields" "$lines")
    read=$(echo "$timing" | awk '{print $2}')
    processor=$(echo "$timing" | awk '{print $4}')
    awk -v f="$format" -v a="$alone" -v r="$read" -v p="$processor" -v b="$(wc -c <"$text")" \
      'BEGIN { printf "%-8s %10.1f %11.1f %12.2f %18.3f\n", f, b / a / 1e6, b / r / 1e6, a / r, p }'
  done
  echo "-- peers on $variant.txt.gz, one run"
  $pin "${PYTHON:-python3}" - "$work/$variant.txt.gz" "$(wc -c <"$text")" <<'PYTHON'
import sys
import time

import numpy
import pandas

path, size = sys.argv[1], int(sys.argv[2])
for name, read in (
    ("numpy.loadtxt", lambda: numpy.loadtxt(path)),
    ("pandas.read_csv", lambda: pandas.read_csv(path, sep=r"\s+", header=None, comment="#", engine="c")),
):
    start = time.perf_counter()
    try:
        read()
    except ValueError as error:  # a delimiter it does not take
        print("%-16s does not read it: %.60s" % (name, error))
        continue
    took = time.perf_counter() - start
    print("%-16s %8.3f s %8.1f MB/s" % (name, took, size / took / 1e6))
PYTHON
done
