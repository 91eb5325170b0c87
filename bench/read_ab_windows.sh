#!/bin/sh
# SPDX-License-Identifier: MIT
# The x86-64 Windows DLL of the working tree in its three forms, called in
# turn in one process under Wine (bench/read_ab.c built with mingw-w64) on
# the shared harness's 100 MB files: as built (the AVX-512 or AVX2 batch
# kernels, chosen at run time), with the AVX-512 set left out, and with
# both left out (the baseline). The DLLs are copied to names of their own,
# so that Windows loads each.
#   bench/read_ab_windows.sh                 VARIANTS="int short long long_csv mixed" CALLS=9
#   CPU=1 VARIANTS="int short" bench/read_ab_windows.sh
# Needs the packages of .ci/steps/30-windows.sh. Exit status 1 when the
# forms give different values. CPU pins the run to one processor.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/harness_path.sh

variants=${VARIANTS:-int short long long_csv mixed}
calls=${CALLS:-9}
source_dir=${TMPDIR:-/tmp}/aibench
out=build/windows-x64-bench
pin=
[ -n "${CPU:-}" ] && pin="taskset -c $CPU"
mkdir -p "$out" build/wine-prefix
export WINEPREFIX="$root/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

dlls=
# The forms are presets (cmake/presets/forms.json): windows-x64 as built,
# windows-x64-avx2 and windows-x64-baseline.
for form in batch avx2 baseline; do
    preset=windows-x64-$form
    [ "$form" = batch ] && preset=windows-x64
    cmake --preset "$preset" -B "build/windows-x64-$form" -DBUILD_TESTING=OFF -DQUOR_BUILD_TOOLS=OFF >/dev/null
    cmake --build "build/windows-x64-$form" -j6 --target quor_ascii_image >/dev/null
    cp "build/windows-x64-$form/bin/quor_ascii_image.dll" "$out/quor_ascii_image_$form.dll"
    dlls="$dlls quor_ascii_image_$form.dll"
done
x86_64-w64-mingw32-gcc -O2 -std=c11 -Wall -Wextra bench/read_ab.c -o "$out/read_ab.exe"

harness_data "$source_dir"
for variant in $variants; do
    file=$source_dir/$variant.txt
    lines=$(lines_of "$file")
    cat "$file" >/dev/null # into the page cache
    echo "## $variant: $calls calls each, under Wine"
    # shellcheck disable=SC2086 # one word per DLL
    (cd "$out" && $pin wine read_ab.exe 3 "$lines" "$calls" "$(winepath -w "$file")" $dlls)
done
