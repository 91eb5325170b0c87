# SPDX-License-Identifier: MIT
# The README's examples of the scientists' hosts, each built against an
# install of the library through its pkg-config module: the MEX function
# under Octave (its tests, the sample, a bad path, bad counts), the R package
# (R CMD build, R CMD check with no WARNING, then installed and run) and
# GDL's CALL_EXTERNAL. Each prints the sample's planes, compared with the
# host's read_sample.out, then reads gnuplot's moli3.dat without counts and
# refuses its glass.dat with the line at fault (read_without_counts.out).
# Every tool is installed here, so a skipped test is a failure.
set -euo pipefail
source .ci/lib.sh
ci_install cmake ninja-build g++ gcc libgtest-dev googletest pkg-config octave liboctave-dev r-base-dev gnudatalanguage \
  gnuplot-doc
# Gnuplot's example files: where dpkg leaves out /usr/share/doc (as slim
# images do), they come from the package itself.
examples=/usr/share/doc/gnuplot/examples
if [ ! -f "$examples/moli3.dat" ]; then
  mkdir -p build/gnuplot-doc
  (cd build/gnuplot-doc && apt-get download gnuplot-doc && dpkg-deb -x gnuplot-doc_*.deb .)
  examples=$PWD/build/gnuplot-doc/usr/share/doc/gnuplot/examples
fi
export QUOR_GNUPLOT_EXAMPLES=$examples
cmake --preset ci >/dev/null
cmake --build --preset ci
export QUOR_PACKAGING_NO_SKIP=1
ctest --preset ci -L science_hosts --no-tests=error --output-on-failure
