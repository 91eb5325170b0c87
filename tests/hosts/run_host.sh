#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the README's example of one host language against a runtime-only
# copy of the library: a folder that holds libquor_ascii_image.so.1 and no
# unversioned development link, as after installing the runtime package.
#   run_host.sh csharp|node|luajit LIBRARY SAMPLE WORK_DIR
# Exits 77 (skipped) when the host's tools are missing, 1 when the output
# is not the expected line.
set -eu
host=$1 library=$2 sample=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
# CI sets QUOR_PACKAGING_NO_SKIP: there a missing tool is a failure.
skip() {
  echo "$host: $1: skipped"
  [ -z "${QUOR_PACKAGING_NO_SKIP:-}" ] || exit 1
  exit 77
}

rm -rf "$work/lib"
mkdir -p "$work/lib"
cp "$library" "$work/lib/libquor_ascii_image.so.1"
LD_LIBRARY_PATH="$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export LD_LIBRARY_PATH

expected="status 0, plane 1: 10 20 30 40"
check() {
  output=$("$@")
  echo "$output"
  [ "$output" = "$expected" ] || { echo "$host: expected: $expected"; exit 1; }
}

case "$host" in
csharp)
  command -v mcs >/dev/null && command -v mono >/dev/null || skip "needs mcs and mono (Debian: mono-devel)"
  mcs -nologo -warnaserror -out:"$work/read_sample.exe" "$here/read_sample.cs"
  check mono "$work/read_sample.exe" "$sample"
  ;;
node)
  command -v node >/dev/null && command -v npm >/dev/null || skip "needs node and npm"
  # koffi from npm, into the work folder once
  cp "$here/read_sample.js" "$work/"
  if [ ! -d "$work/node_modules/koffi" ]; then
    (cd "$work" && npm install --no-audit --no-fund --silent koffi@3 >/dev/null) || skip "npm cannot install koffi"
  fi
  check node "$work/read_sample.js" "$sample"
  ;;
luajit)
  command -v luajit >/dev/null || skip "needs luajit (Debian: luajit)"
  check luajit "$here/read_sample.lua" "$sample"
  ;;
*)
  echo "unknown host $host"
  exit 2
  ;;
esac
