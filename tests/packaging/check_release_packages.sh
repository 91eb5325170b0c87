#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests every release artefact in PACKAGES (build/packages) from a clean
# place, the way a user gets it, with nothing of the build tree in reach:
#   - SHA256SUMS matches, and lists exactly the expected artefacts;
#   - the tarball, unpacked into an empty folder: glibc 2.17 is enough for
#     its library; the find_package and pkg-config consumers, its tool, and
#     the Python module's tests on its library;
#   - the .debs: contents and control fields, the tool's hardening, lintian
#     with every tag shown, then unpacked into a scratch root (the machine's
#     /usr is never touched) and used by the same consumers and the tool;
#   - the Windows zips (their sources DLL without decompressors): a C
#     program linked by lld-link against
#     quor_ascii_image.lib alone, run under Wine, x64 and x86, and the
#     zip's tool; the DLLs' exports and imports;
#   - in each: the inspection library beside the reader (its exports, the
#     glibc baseline), the tool's --inspect from it, and the documents the
#     tool and the README point at (every relative link of the README);
#   - the exports of the parallel library wherever it ships, and of the
#     sources library in the tarball, the .debs and the wheel, none with a
#     C++ runtime; the tarball's and the wheel's without decompressors (no
#     library but glibc's), the .debs' with them;
#   - the wheel: installed with pip --no-index into a fresh venv (numpy from
#     the system), imported and used from another folder, no variable set.
#
#   tests/packaging/check_release_packages.sh [PACKAGES]
# Needs what the packages workflow needs, and Wine, clang and lld-link.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
packages=$(realpath "${1:-build/packages}")
# The version, from the header's macros (major, minor, patch in this order).
version=$(sed -n 's/^#define QUOR_ASCII_IMAGE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
  include/quor_ascii_image.h | paste -sd.)
sample=$source_dir/examples/sample.txt
table=$source_dir/tests/packaging/sample_table.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Nothing in the environment may point at a library or a package.
unset QUOR_ASCII_IMAGE_LIBRARY LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH PYTHONPATH
export QUOR_PACKAGING_NO_SKIP=1
python=/usr/bin/python3 # Debian's, whose numpy the venv sees

step() { echo "=== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
expect_table() { # FILE: must hold the sample's table
  cmp -s "$1" "$table" || { echo "got:"; cat "$1"; echo "expected:"; cat "$table"; fail "$1"; }
}

step "checksums of $packages"
tarball=quor_ascii_image-$version-linux-x86_64.tar.gz
runtime_deb=libquor-ascii-image1_${version}_amd64.deb
dev_deb=libquor-ascii-image-dev_${version}_amd64.deb
tools_deb=quor-ascii-image-tools_${version}_amd64.deb
debs=("$runtime_deb" "$dev_deb" "$tools_deb")
wheel=quor_ascii_image-$version-py3-none-manylinux2014_x86_64.whl
zips=(quor_ascii_image-$version-windows-x64.zip quor_ascii_image-$version-windows-x86.zip)
expected=$(printf '%s\n' "$tarball" "${debs[@]}" "$wheel" "${zips[@]}" | sort)
(cd "$packages" && sha256sum --strict -c SHA256SUMS)
listed=$(awk '{print $2}' "$packages/SHA256SUMS" | sort)
present=$(cd "$packages" && ls | grep -vx SHA256SUMS | sort)
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"
[ "$present" = "$expected" ] || fail "build/packages holds:"$'\n'"$present"

reader_exports=read_ascii_image
inspection_exports="ascii_image_mistake_explanation ascii_image_mistake_fix ascii_image_mistake_name fix_ascii_image inspect_ascii_image locate_ascii_image_failure"
parallel_exports="ascii_image_convert_part ascii_image_find_parts ascii_image_join_parts ascii_image_learn_part ascii_image_plan read_ascii_image_block read_ascii_image_parallel"
sources_exports="ascii_image_content_format inspect_ascii_image_buffer inspect_ascii_image_callback inspect_ascii_image_file locate_ascii_image_failure_buffer locate_ascii_image_failure_callback locate_ascii_image_failure_file read_ascii_image_buffer read_ascii_image_callback read_ascii_image_file"
expect_elf_exports() { # LIBRARY EXPORT...: exactly these, and no C++ runtime
  local library=$1
  shift
  [ "$(nm -D --defined-only "$library" | awk '{print $3}' | sort | paste -sd' ')" = "$*" ] ||
    fail "$library exports: $(nm -D --defined-only "$library" | awk '{print $3}' | paste -sd' ')"
  if readelf -d "$library" | grep -E 'libstdc\+\+|libgcc_s'; then fail "$library needs a C++ runtime"; fi
}
expect_glibc_only() { # LIBRARY: needs no library but glibc's
  local needed
  needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -vxE 'libc\.so\.6|libpthread\.so\.0|libm\.so\.6|libdl\.so\.2' || true)
  [ -z "$needed" ] || fail "$1 needs $needed"
}
expect_dll() { # DLL EXPORT...: exactly these exports, and imports from KERNEL32 and msvcrt alone
  local dll=$1
  shift
  x86_64-w64-mingw32-objdump -p "$dll" >"$scratch/dll.txt"
  [ "$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$scratch/dll.txt" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | paste -sd' ')" = "$*" ] ||
    fail "$dll exports: $(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$scratch/dll.txt")"
  [ "$(sed -n 's/^\s*DLL Name: //p' "$scratch/dll.txt" | sort -f | paste -sd' ')" = "KERNEL32.dll msvcrt.dll" ] ||
    fail "$dll imports: $(sed -n 's/^\s*DLL Name: //p' "$scratch/dll.txt")"
}
expect_inspection() { # TOOL...: the tool's --inspect of the sample, as the README shows it
  (cd "$source_dir" && "$@" --inspect examples/sample.txt </dev/null | tr -d '\r' >"$scratch/inspection.txt")
  cmp -s "$scratch/inspection.txt" "$source_dir/tests/packaging/sample_inspection.txt" ||
    { cat "$scratch/inspection.txt"; fail "$* --inspect"; }
}
expect_links() { # MARKDOWN: every relative link of it names a file beside it
  local folder link
  folder=$(dirname "$1")
  for link in $(grep -o '](\([^)#]*\)' "$1" | sed 's/^](//' | grep -v '^[a-z]*:'); do
    [ -e "$folder/$link" ] || fail "$1 links $link, which is not there"
  done
}

consumers() { # PREFIX LIBDIR WORK: the CMake and pkg-config/dlopen consumers
  cmake -DSOURCE_DIR="$source_dir/tests/packaging/find_package" -DWORK_DIR="$3/find_package" -DPREFIX="$1" \
    -DPROGRAM=read_sample -DGENERATOR=Ninja -DC_COMPILER=cc -DCXX_COMPILER=c++ -DCONFIG=Release -DLIBDIR="$2" \
    -DBINDIR=bin -DVERSION_PROBE_DIR="$source_dir/tests/packaging/version_probe" -DVERSION="$version" \
    -DSAMPLE="$sample" -DTABLE="$table" -P "$source_dir/tests/packaging/check_consumer.cmake"
  sh "$source_dir/tests/packaging/check_pkg_config.sh" "$1" "$2" "$version" "$source_dir/tests/packaging" \
    "$3/pkg_config" "$sample" "$table"
}

step "tarball $tarball"
mkdir "$scratch/tarball"
tar -xzf "$packages/$tarball" -C "$scratch/tarball"
root=$scratch/tarball/quor_ascii_image-$version-linux-x86_64
for library in "$root"/lib/lib*.so.1; do
  cmake -DLIBRARY="$library" -DOBJDUMP=objdump -DMAX=2.17 -P tests/packaging/check_glibc_baseline.cmake
done
# The tarball's sources library has no decompressors, so needs no library
# but glibc's.
expect_glibc_only "$root/lib/libquor_ascii_image_sources.so.1"
expect_elf_exports "$root/lib/libquor_ascii_image.so.1" $reader_exports
expect_elf_exports "$root/lib/libquor_ascii_image_inspection.so.1" $inspection_exports
expect_elf_exports "$root/lib/libquor_ascii_image_parallel.so.1" $parallel_exports
expect_elf_exports "$root/lib/libquor_ascii_image_sources.so.1" $sources_exports
for file in include/quor_ascii_image.h include/quor_ascii_image_inspection.h lib/libquor_ascii_image.so \
    lib/libquor_ascii_image_inspection.so lib/pkgconfig/quor_ascii_image.pc \
    lib/cmake/quor_ascii_image/quor_ascii_imageConfig.cmake bin/ascii_image_dump share/man/man1/ascii_image_dump.1.gz \
    share/doc/quor_ascii_image/LICENSE share/doc/quor_ascii_image/README.md share/doc/quor_ascii_image/docs/inspect.md; do
  [ -e "$root/$file" ] || fail "the tarball lacks $file"
done
expect_links "$root/share/doc/quor_ascii_image/README.md"
expect_inspection "$root/bin/ascii_image_dump"
consumers "$root" lib "$scratch/tarball-consumers"
# The Python module's tests exercise the tarball's library through ctypes,
# and compare its inspection with the tarball's tool.
QUOR_ASCII_IMAGE_LIBRARY=$root/lib/libquor_ascii_image.so.1 QUOR_ASCII_IMAGE_DUMP=$root/bin/ascii_image_dump \
  QUOR_ASCII_IMAGE_EXPECTED_VERSION=$version PYTHONDONTWRITEBYTECODE=1 "$python" python/tests/run_tests.py
[ "$("$root/bin/ascii_image_dump" --version)" = "ascii_image_dump $version" ] || fail "the tool's version"
"$root/bin/ascii_image_dump" "$sample" 1 1 1 2 2 >"$scratch/dump.txt"
expect_table "$scratch/dump.txt"

step "Debian packages ${debs[*]}"
for deb in "${debs[@]}"; do
  dpkg-deb -I "$packages/$deb"
  dpkg-deb -c "$packages/$deb"
done
field() { dpkg-deb -f "$packages/$1" "$2"; }
[ "$(field "$runtime_deb" Package)" = libquor-ascii-image1 ] || fail "runtime package name"
for deb in "$dev_deb" "$tools_deb"; do
  case "$(field "$deb" Depends)" in *"libquor-ascii-image1 (= $version)"*) ;; *) fail "the Depends of $deb" ;; esac
done
# Listings go to files first: grep -q would end a pipe early, and pipefail
# would take the writer's SIGPIPE for a failure.
dpkg-deb -c "$packages/$runtime_deb" >"$scratch/runtime.txt"
dpkg-deb -c "$packages/$dev_deb" >"$scratch/dev.txt"
dpkg-deb -c "$packages/$tools_deb" >"$scratch/tools.txt"
dpkg-deb --ctrl-tarfile "$packages/$runtime_deb" | tar -t >"$scratch/runtime-control.txt"
for file in usr/lib/x86_64-linux-gnu/libquor_ascii_image.so.$version usr/lib/x86_64-linux-gnu/libquor_ascii_image.so.1 \
    usr/lib/x86_64-linux-gnu/libquor_ascii_image_inspection.so.$version \
    usr/lib/x86_64-linux-gnu/libquor_ascii_image_inspection.so.1 usr/share/doc/libquor-ascii-image1/copyright; do
  grep -q "\./$file\( ->\|$\)" "$scratch/runtime.txt" || fail "the runtime package lacks $file"
done
for file in usr/include/quor_ascii_image.h usr/lib/x86_64-linux-gnu/libquor_ascii_image.so \
    usr/lib/x86_64-linux-gnu/pkgconfig/quor_ascii_image.pc usr/lib/x86_64-linux-gnu/cmake/quor_ascii_image \
    usr/share/doc/libquor-ascii-image-dev/copyright usr/include/quor_ascii_image_inspection.h \
    usr/lib/x86_64-linux-gnu/libquor_ascii_image_inspection.so; do
  grep -q "\./$file" "$scratch/dev.txt" || fail "the -dev package lacks $file"
done
! grep "\./usr/bin/" "$scratch/dev.txt" || fail "the -dev package has programs"
for file in usr/bin/ascii_image_dump usr/share/man/man1/ascii_image_dump.1.gz usr/share/doc/quor-ascii-image-tools/copyright \
    usr/share/doc/quor-ascii-image-tools/docs/inspect.md; do
  grep -q "\./$file" "$scratch/tools.txt" || fail "the tools package lacks $file"
done
for file in shlibs symbols triggers; do
  grep -qx "\./$file" "$scratch/runtime-control.txt" || fail "the runtime package has no $file file"
done
mkdir "$scratch/debian-root"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$packages/$deb" "$scratch/debian-root"
done
# The tool has Debian's hardening: RELRO and BIND_NOW, stack canaries and
# fortified calls. Neither it nor the library keeps the compiler's .comment.
tool=$scratch/debian-root/usr/bin/ascii_image_dump
readelf -lW "$tool" >"$scratch/segments.txt"
readelf -dW "$tool" >"$scratch/dynamic.txt"
nm -D --undefined-only "$tool" >"$scratch/imports.txt"
grep -q GNU_RELRO "$scratch/segments.txt" || fail "the tool has no RELRO segment"
grep -q 'FLAGS_1.*NOW' "$scratch/dynamic.txt" || fail "the tool is not linked with -z now"
grep -q ' __stack_chk_fail@' "$scratch/imports.txt" || fail "the tool has no stack protector"
grep -q ' __[a-z_]*_chk@' "$scratch/imports.txt" || fail "the tool calls no fortified function"
for elf in "$tool" "$scratch/debian-root/usr/lib/x86_64-linux-gnu/libquor_ascii_image.so.$version"; do
  readelf -SW "$elf" >"$scratch/sections.txt"
  if grep -q ' \.comment ' "$scratch/sections.txt"; then fail "$elf keeps its .comment section"; fi
done
# lintian, every tag shown: none but those the runtime package overrides,
# each with its reason (packaging/debian/runtime.lintian-overrides.in).
lintian --allow-root --display-info --display-experimental --pedantic --show-overrides --tag-display-limit 0 \
  "${debs[@]/#/$packages/}" | tee "$scratch/lintian.txt"
if grep -v -E '^[NO]:( |$)' "$scratch/lintian.txt"; then
  fail "lintian"
fi
consumers "$scratch/debian-root/usr" lib/x86_64-linux-gnu "$scratch/debian-consumers"
LD_LIBRARY_PATH=$scratch/debian-root/usr/lib/x86_64-linux-gnu "$scratch/debian-root/usr/bin/ascii_image_dump" \
  "$sample" 1 1 1 2 2 >"$scratch/dump.txt"
expect_table "$scratch/dump.txt"
for library in libquor_ascii_image.so.1 libquor_ascii_image_inspection.so.1; do
  cmake -DLIBRARY="$scratch/debian-root/usr/lib/x86_64-linux-gnu/$library" -DOBJDUMP=objdump -DMAX=2.17 \
    -P tests/packaging/check_glibc_baseline.cmake
done
expect_elf_exports "$scratch/debian-root/usr/lib/x86_64-linux-gnu/libquor_ascii_image_inspection.so.1" $inspection_exports
expect_elf_exports "$scratch/debian-root/usr/lib/x86_64-linux-gnu/libquor_ascii_image_parallel.so.1" $parallel_exports
expect_elf_exports "$scratch/debian-root/usr/lib/x86_64-linux-gnu/libquor_ascii_image_sources.so.1" $sources_exports
# The .deb's sources library decompresses, with Debian's libraries, which
# the runtime package Depends on.
for needed in libisal libzstd liblzma libbz2; do
  readelf -d "$scratch/debian-root/usr/lib/x86_64-linux-gnu/libquor_ascii_image_sources.so.1" | grep -q "\[$needed\." ||
    fail "the .deb's sources library does not link $needed"
done
case "$(field "$runtime_deb" Depends)" in *libzstd1*) ;; *) fail "the Depends of $runtime_deb lack libzstd1" ;; esac
expect_inspection env LD_LIBRARY_PATH="$scratch/debian-root/usr/lib/x86_64-linux-gnu" \
  "$scratch/debian-root/usr/bin/ascii_image_dump"

step "Windows zips ${zips[*]}"
export WINEPREFIX=$source_dir/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$scratch"; }
trap stop_wine EXIT
wineserver -p </dev/null >/dev/null 2>&1 || true # already running: fine
wine wineboot --init </dev/null >/dev/null 2>&1
for zip in "${zips[@]}"; do
  arch=${zip%.zip}
  arch=${arch##*-}
  if [ "$arch" = x64 ]; then target=x86_64-pc-windows-msvc machine=i386:x86-64; else target=i686-pc-windows-msvc machine=i386; fi
  mkdir "$scratch/$arch"
  (cd "$scratch/$arch" && unzip -q "$packages/$zip")
  root=$scratch/$arch/${zip%.zip}
  for file in bin/quor_ascii_image.dll bin/ascii_image_dump.exe include/quor_ascii_image.h lib/quor_ascii_image.lib \
      lib/libquor_ascii_image.dll.a lib/quor_ascii_image.def README.txt LICENSE.txt bin/quor_ascii_image_inspection.dll \
      include/quor_ascii_image_inspection.h lib/quor_ascii_image_inspection.lib \
      lib/libquor_ascii_image_inspection.dll.a lib/quor_ascii_image_inspection.def README.md docs/inspect.md \
      man/ascii_image_dump.1 bin/quor_ascii_image_sources.dll include/quor_ascii_image_sources.h \
      lib/quor_ascii_image_sources.lib lib/libquor_ascii_image_sources.dll.a lib/quor_ascii_image_sources.def; do
    [ -f "$root/$file" ] || fail "$zip lacks $file"
  done
  expect_links "$root/README.md"
  expect_dll "$root/bin/quor_ascii_image.dll" $reader_exports
  expect_dll "$root/bin/quor_ascii_image_inspection.dll" $inspection_exports
  expect_dll "$root/bin/quor_ascii_image_parallel.dll" $parallel_exports
  expect_dll "$root/bin/quor_ascii_image_sources.dll" $sources_exports
  run=$scratch/$arch/run
  mkdir "$run"
  if [ "$arch" = x64 ]; then
    sed 's/@[0-9]*$//' tests/packaging/msvc_link/kernel32.def >"$run/kernel32.def"
  else
    cp tests/packaging/msvc_link/kernel32.def "$run/kernel32.def"
  fi
  llvm-dlltool-14 -m "$machine" -k -d "$run/kernel32.def" -l "$run/kernel32.lib"
  clang-14 --target="$target" -std=c11 -O2 -Wall -Wextra -Werror -ffreestanding -fno-stack-protector \
    -I "$root/include" -c tests/packaging/msvc_link/read_sample.c -o "$run/read_sample.obj"
  lld-link-14 /nologo /subsystem:console /entry:start /nodefaultlib /out:"$run/read_sample.exe" \
    "$run/read_sample.obj" "$root/lib/quor_ascii_image.lib" "$run/kernel32.lib"
  cp "$root/bin/quor_ascii_image.dll" "$sample" "$run/"
  echo "$arch: lld-link program under Wine:"
  (cd "$run" && wine read_sample.exe </dev/null | tee output.txt)
  expect_table "$run/output.txt"
  # The zip's tool, with the DLL beside it as the zip has them.
  (cd "$run" && wine "$root/bin/ascii_image_dump.exe" sample.txt 1 1 1 2 2 </dev/null | tr -d '\r' >dump.txt)
  expect_table "$run/dump.txt"
  expect_inspection wine "$root/bin/ascii_image_dump.exe"
done

step "wheel $wheel"
"$python" -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/python" -m pip install --no-index --disable-pip-version-check -q "$packages/$wheel"
mkdir "$scratch/elsewhere"
cp "$sample" "$scratch/elsewhere/sample.txt"
(cd "$scratch/elsewhere" && "$scratch/venv/bin/python" -c '
import quor_ascii_image as q
print(q.__version__, q.find_library())
print(q.read_ascii_image("sample.txt", (1, 1, 1), (2, 2)))
' | tee "$scratch/wheel.txt")
# A gzip file, which the wheel's sources library hands to Python to
# decompress: the same values.
gzip -c "$sample" >"$scratch/elsewhere/sample.txt.gz"
(cd "$scratch/elsewhere" && "$scratch/venv/bin/python" -c '
import quor_ascii_image as q
print(q.read_ascii_image("sample.txt.gz", (1, 1, 1), (2, 2)))
' >"$scratch/wheel-gzip.txt")
[ "$(cat "$scratch/wheel-gzip.txt")" = "$(tail -n +2 "$scratch/wheel.txt")" ] || fail "the wheel read the gzip file otherwise"
head -n 1 "$scratch/wheel.txt" >"$scratch/wheel-first.txt"
grep -q "^$version $scratch/venv/lib/python3[.0-9]*/site-packages/quor_ascii_image/libquor_ascii_image.so.1$" "$scratch/wheel-first.txt" ||
  fail "the wheel's module did not load the library beside it"
expected_values='[[  1.   2.   3.   4.]
 [ 10.  20.  30.  40.]
 [100. 200. 300.  nan]]'
[ "$(tail -n +2 "$scratch/wheel.txt")" = "$expected_values" ] || fail "the wheel read other values"
wheel_library=$(head -n 1 "$scratch/wheel.txt" | cut -d' ' -f2)
for library in "$(dirname "$wheel_library")"/lib*.so.1; do
  cmake -DLIBRARY="$library" -DOBJDUMP=objdump -DMAX=2.17 -P tests/packaging/check_glibc_baseline.cmake
  expect_glibc_only "$library"
done
expect_elf_exports "$(dirname "$wheel_library")/libquor_ascii_image_sources.so.1" $sources_exports
expect_elf_exports "$(dirname "$wheel_library")/libquor_ascii_image_inspection.so.1" $inspection_exports
expect_elf_exports "$(dirname "$wheel_library")/libquor_ascii_image_parallel.so.1" $parallel_exports
[ -f "$(dirname "$wheel_library")/inspect.md" ] || fail "the wheel lacks inspect.md"
echo "=== every release artefact passed"
