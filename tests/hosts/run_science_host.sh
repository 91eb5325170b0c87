#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs the README's example of one scientific host against the
# install in PREFIX (headers, library and pkg-config module, as the -dev
# package or the tarball give them), as a user would: the host's files of
# hosts/ and the sample copied into a folder, its build.sh run there, then
# its run.sh, whose output must be its read_sample.out.
#   octave  the MEX function built with mkoctfile, its tests under octave-cli
#   r       the package built, checked (no WARNING) and installed, found
#           through pkg-config and through QUOR_ASCII_IMAGE_PREFIX
#   gdl     the CALL_EXTERNAL glue built with cc, the example under GDL
#
#   run_science_host.sh octave|r|gdl PREFIX LIBDIR VERSION SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when the host's tools are missing, unless
# QUOR_PACKAGING_NO_SKIP is set; 1 when a step fails.
set -eu
host=$1 prefix=$2 libdir=$3 version=$4 source_dir=$5 work=$6

skip() {
  echo "$host: $1: skipped"
  [ -z "${QUOR_PACKAGING_NO_SKIP:-}" ] || exit 1
  exit 77
}
fail() {
  echo "$host: $1"
  exit 1
}
command -v pkg-config >/dev/null || skip "needs pkg-config"
case "$host" in
octave) folder=matlab tools="mkoctfile octave-cli" packages="octave liboctave-dev" ;;
r) folder=r tools="R Rscript" packages="r-base-dev" ;;
gdl) folder=gdl tools="gdl cc" packages="gnudatalanguage" ;;
*) fail "unknown host" ;;
esac
for tool in $tools; do
  command -v "$tool" >/dev/null || skip "needs $tool (Debian: $packages)"
done

rm -rf "$work"
mkdir -p "$work/home/.local/share" "$work/$folder"
# The host's folder beside the hosts' shared helper, as in the repository.
cp -R "$source_dir/hosts/$folder/." "$work/$folder/"
cp -R "$source_dir/hosts/shared" "$work/"
cp "$source_dir/examples/sample.txt" "$work/$folder/"
cd "$work/$folder"
# Only the install under test, and none of the user's settings.
PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
HOME=$work/home
export PKG_CONFIG_LIBDIR HOME
unset PKG_CONFIG_PATH QUOR_ASCII_IMAGE_PREFIX R_LIBS R_LIBS_USER GDL_PATH IDL_PATH

expect_output() { # EXPECTED COMMAND...: the command's output must be EXPECTED
  expected=$1
  shift
  "$@" >output.txt || { cat output.txt; fail "$* failed"; }
  cmp -s output.txt "$expected" || {
    echo "$* printed:"; cat output.txt; echo "expected:"; cat "$expected"
    fail "wrong output"
  }
  cat output.txt
}

# Gnuplot's example files, as a user has them: moli3.dat, which the
# inspection's counts read whole, and glass.dat, whose blank lines between
# blocks no counts read as they are meant. Copied beside the host's files.
examples=${QUOR_GNUPLOT_EXAMPLES:-/usr/share/doc/gnuplot/examples}
without_counts() { # COMMAND...: reads moli3.dat without counts and refuses glass.dat
  if [ ! -f "$examples/moli3.dat" ] || [ ! -f "$examples/glass.dat" ]; then
    echo "$host: reading without counts needs gnuplot's examples in $examples (Debian: gnuplot-doc): not run"
    [ -z "${QUOR_PACKAGING_NO_SKIP:-}" ] || exit 1
    return 0
  fi
  cp "$examples/moli3.dat" "$examples/glass.dat" .
  expect_output read_without_counts.out "$@"
}

case "$host" in
octave)
  CFLAGS="-O2 -Wall -Wextra -Werror" sh -eux build.sh
  octave-cli --eval "test_read_ascii_image('sample.txt')" || fail "the MEX function's tests failed"
  expect_output read_sample.out sh -eu run.sh
  octave-cli --eval "help read_ascii_image" | grep -q "info = inspect_ascii_image(path)" ||
    fail "help read_ascii_image does not show the help file"
  without_counts octave-cli --eval "read_without_counts('moli3.dat', 'glass.dat')"
  ;;
r)
  described=$(sed -n 's/^Version: //p' quorasciiimage/DESCRIPTION)
  [ "$described" = "$version" ] || fail "quorasciiimage/DESCRIPTION says version $described, the project is $version"
  mkdir -p "$work/library" "$HOME/.R"
  echo "CFLAGS = -O2 -Wall -Wextra -Werror" >"$HOME/.R/Makevars"
  # An empty package repository: the check looks for one, offline too.
  mkdir -p "$work/repository/src/contrib"
  : >"$work/repository/src/contrib/PACKAGES"
  echo "options(repos = c(CRAN = 'file://$work/repository'))" >"$HOME/.Rprofile"
  R_LIBS=$work/library
  export R_LIBS
  sh -eux build.sh
  log=quorasciiimage.Rcheck/00check.log
  if grep -q -E '^(\* |Status: ).*(WARNING|ERROR)' "$log"; then
    fail "R CMD check: $(grep -E '(WARNING|ERROR)' "$log")"
  fi
  grep -E 'NOTE' "$log" || true
  expect_output read_sample.out sh -eu run.sh
  without_counts Rscript read_without_counts.R moli3.dat glass.dat

  # The same package found through an install prefix, without pkg-config.
  rm -rf "$work/library/quorasciiimage"
  QUOR_ASCII_IMAGE_PREFIX=$prefix PKG_CONFIG_LIBDIR=$work/none R CMD INSTALL quorasciiimage_*.tar.gz >install.log 2>&1 ||
    { cat install.log; fail "R CMD INSTALL with QUOR_ASCII_IMAGE_PREFIX failed"; }
  grep -q -F -- "-I$prefix/include" install.log || fail "R CMD INSTALL did not use QUOR_ASCII_IMAGE_PREFIX"
  expect_output read_sample.out sh -eu run.sh
  ;;
gdl)
  cc -fsyntax-only -Wall -Wextra -Werror $(pkg-config --cflags quor_ascii_image) read_ascii_image_glue.c
  cc -fsyntax-only -Wall -Wextra -Werror $(pkg-config --cflags quor_ascii_image) -I../shared wrapper_glue.c
  cc -fsyntax-only -Wall -Wextra -Werror $(pkg-config --cflags quor_ascii_image) ../shared/ascii_image_host.c
  sh -eux build.sh
  expect_output read_sample.out sh -eu run.sh
  # The wrappers' tests and the read without counts, fed on standard input:
  # GDL 1.0's CATCH misses an error under -e. A case that goes wrong halts
  # the test before it prints its last line.
  echo "read_ascii_image: every case passed" >tests.out
  printf '%s\n' "test_read_ascii_image, 'sample.txt'" >tests.pro
  expect_output tests.out sh -c 'gdl -quiet --no-use-wx <tests.pro 2>tests.log' ||
    { cat tests.log; fail "the wrappers' tests failed"; }
  printf '%s\n' "read_without_counts, 'moli3.dat', 'glass.dat'" >without_counts.pro
  without_counts sh -c 'gdl -quiet --no-use-wx <without_counts.pro 2>/dev/null'
  # The status of a bad path, and a call with too few arguments, which the
  # glue refuses.
  printf '%s\n' "-1" "-100" >statuses.out
  expect_output statuses.out gdl -quiet --no-use-wx -e "glue = './read_ascii_image_glue.so' & \
values = dblarr(4, 3) & \
print, call_external(glue, 'read_ascii_image_glue', 'missing.txt', 3L, 0L, 0L, 4L, 1L, values, value=[1, 1, 1, 1, 1, 1, 0]), \
format='(I0)' & \
print, call_external(glue, 'read_ascii_image_glue', 'sample.txt', 3L, value=[1, 1]), format='(I0)'"
  ;;
esac
