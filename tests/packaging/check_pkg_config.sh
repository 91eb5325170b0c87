#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the C consumers against the install in PREFIX with nothing but
# pkg-config and the C compiler, the way a Makefile would, and runs them on
# SAMPLE:
#   pkg_config/  links the library (-lquor_ascii_image), built by build.sh;
#   dlopen/      loads libquor_ascii_image.so.1 by name at run time, also
#                built by its build.sh.
# Each must print TABLE.
#
#   check_pkg_config.sh PREFIX LIBDIR VERSION SOURCE_DIR WORK_DIR SAMPLE TABLE
# Exits 77 (skipped) when pkg-config is missing, unless QUOR_PACKAGING_NO_SKIP
# is set. For a cross build, QUOR_CROSS_CC is the target's C compiler, which
# the snippets' `cc` then runs, and QUOR_EMULATOR the command that runs the
# programs.
set -eu
prefix=$1 libdir=$2 version=$3 source_dir=$4 work_dir=$5 sample=$6 table=$7
emulator=${QUOR_EMULATOR:-}

if ! command -v pkg-config >/dev/null 2>&1; then
  echo "pkg-config is not installed"
  [ -n "${QUOR_PACKAGING_NO_SKIP:-}" ] && exit 1
  exit 77
fi
# Only the install under test: no system or user module directories.
PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
export PKG_CONFIG_LIBDIR
unset PKG_CONFIG_PATH

pkg-config --validate quor_ascii_image
found=$(pkg-config --modversion quor_ascii_image)
if [ "$found" != "$version" ]; then
  echo "pkg-config --modversion gives $found, the project is $version"
  exit 1
fi

expect_table() { # PROGRAM: runs it on the sample, compares with the table
  if ! "$@" "$sample" >"$work_dir/output.txt"; then
    echo "$* $sample failed"
    exit 1
  fi
  if ! cmp -s "$work_dir/output.txt" "$table"; then
    echo "$* $sample printed:"
    cat "$work_dir/output.txt"
    echo "expected:"
    cat "$table"
    exit 1
  fi
}

rm -rf "$work_dir"
mkdir -p "$work_dir/pkg_config" "$work_dir/dlopen"
if [ -n "${QUOR_CROSS_CC:-}" ]; then
  mkdir -p "$work_dir/bin"
  printf '#!/bin/sh\nexec "%s" "$@"\n' "$QUOR_CROSS_CC" >"$work_dir/bin/cc"
  chmod +x "$work_dir/bin/cc"
  PATH=$work_dir/bin:$PATH
  export PATH
fi
cp "$source_dir/pkg_config/read_sample.c" "$work_dir/pkg_config/"
(cd "$work_dir/pkg_config" && sh -eux "$source_dir/pkg_config/build.sh")
expect_table env LD_LIBRARY_PATH="$prefix/$libdir" $emulator "$work_dir/pkg_config/read_sample"

# Header only at build time; the loader finds the library by name.
cp "$source_dir/dlopen/load_by_name.c" "$work_dir/dlopen/"
(cd "$work_dir/dlopen" && sh -eux "$source_dir/dlopen/build.sh")
expect_table env LD_LIBRARY_PATH="$prefix/$libdir" $emulator "$work_dir/dlopen/load_by_name"
