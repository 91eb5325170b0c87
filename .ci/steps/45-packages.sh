# SPDX-License-Identifier: MIT
# The release artefacts: `cmake --workflow --preset packages` makes the Linux
# tarball, the two Debian packages, the two Windows zips and the wheel into
# build/packages/ with SHA256SUMS; then each is tested from a clean place
# (tests/packaging/check_release_packages.sh says how).
set -euo pipefail
source .ci/lib.sh

# wine32 comes from the i386 architecture, whose package lists an update
# must fetch first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  unset CI_APT_UPDATED
fi
ci_install cmake ninja-build g++ gcc binutils file dpkg-dev lintian pkg-config unzip \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 llvm-14 lld-14 clang-14 wine wine64 wine32:i386 \
  python3 python3-numpy python3-pytest python3-setuptools python3-wheel python3-pip python3-venv

start=$SECONDS
cmake --workflow --preset packages
echo "=== packages made in $((SECONDS - start)) s"
bash tests/packaging/check_release_packages.sh build/packages
