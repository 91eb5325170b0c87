# SPDX-License-Identifier: MIT
# The release artefacts: `cmake --workflow --preset packages` makes the Linux
# tarball, the three Debian packages, the two Windows zips and the wheel into
# build/packages/ with SHA256SUMS. It runs twice, each time in a clean clone
# of this checkout's commit in a folder of its own (of another length, and
# with another umask), and the two must give the same bytes: the artefacts
# are reproducible. Then each is tested from a clean place
# (tests/packaging/check_release_packages.sh says how).
set -euo pipefail
source .ci/lib.sh

# wine32 comes from the i386 architecture, whose package lists an update
# must fetch first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  unset CI_APT_UPDATED
fi
# The decompression libraries for the .debs' sources library (the tarball's
# and the wheel's is built without them: Python's zstandard module
# decompresses zstd for the package's tests on the tarball's library).
ci_install cmake ninja-build g++ gcc binutils file gzip git dpkg-dev lintian pkg-config unzip \
  libisal-dev libzstd-dev liblzma-dev libbz2-dev \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 llvm-14 lld-14 clang-14 wine wine64 wine32:i386 \
  python3 python3-numpy python3-pytest python3-zstandard python3-setuptools python3-wheel python3-pip python3-venv

clones=$(mktemp -d)
trap 'rm -rf "$clones"' EXIT
first=$clones/a
second=$clones/second-clone-in-a-longer-folder
for clone in "$first" "$second"; do
  # The second also under another umask, which must not matter either.
  mask=022
  [ "$clone" = "$first" ] || mask=002
  start=$SECONDS
  (umask "$mask" && git clone -q "$PWD" "$clone" && cd "$clone" && cmake --workflow --preset packages)
  echo "=== packages made in ${clone#"$clones"/} in $((SECONDS - start)) s"
done

for clone in "$first" "$second"; do
  echo "=== SHA256SUMS of ${clone#"$clones"/}"
  cat "$clone/build/packages/SHA256SUMS"
done
if ! cmp -s "$first/build/packages/SHA256SUMS" "$second/build/packages/SHA256SUMS"; then
  diff "$first/build/packages/SHA256SUMS" "$second/build/packages/SHA256SUMS" || true
  for artefact in $( (ls "$first/build/packages" && ls "$second/build/packages") | sort -u); do
    if ! cmp "$first/build/packages/$artefact" "$second/build/packages/$artefact"; then
      echo "FAILED: $artefact differs between the two builds" >&2
    fi
  done
  exit 1
fi
echo "=== both builds made the same artefacts"
bash tests/packaging/check_release_packages.sh "$first/build/packages"
