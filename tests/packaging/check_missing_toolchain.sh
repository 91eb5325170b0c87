#!/bin/sh
# SPDX-License-Identifier: MIT
# The packages workflow on a machine without mingw-w64 stops when it is
# configured, names the compilers and the Debian packages that have them,
# and leaves nothing built and no packages folder. "Without mingw-w64" is a
# PATH of links to every program in this one's but the mingw-w64 tools.
#   check_missing_toolchain.sh SOURCE_DIR WORK_DIR [CMAKE]
set -eu
source_dir=$1
work=$2
cmake=${3:-cmake}
rm -rf "$work"
mkdir -p "$work/bin"
old_ifs=$IFS
IFS=:
for dir in $PATH; do
  [ -d "$dir" ] || continue
  # Earlier folders win, as in a lookup; ln refuses the later duplicates.
  find "$dir" -maxdepth 1 ! -type d ! -name '*-w64-mingw32-*' -exec ln -s -t "$work/bin" {} + 2>/dev/null || true
done
IFS=$old_ifs
if (cd "$source_dir" && PATH=$work/bin "$cmake" --preset packages -B "$work/build" \
      -DQUOR_PACKAGES_DIR="$work/packages") >"$work/output.txt" 2>&1; then
  cat "$work/output.txt"
  echo "FAILED: configured without mingw-w64" >&2
  exit 1
fi
for expected in 'x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix)' \
    'i686-w64-mingw32-gcc-posix (gcc-mingw-w64-i686-posix)' 'apt-get install' 'binutils-mingw-w64-i686'; do
  if ! grep -qF "$expected" "$work/output.txt"; then
    cat "$work/output.txt"
    echo "FAILED: the message does not name $expected" >&2
    exit 1
  fi
done
if [ -e "$work/build/build.ninja" ] || [ -e "$work/packages" ]; then
  echo "FAILED: something was generated or packaged" >&2
  exit 1
fi
sed -n '/need programs/,$p' "$work/output.txt"
