# SPDX-License-Identifier: MIT
# Sourced by the bench scripts: sets $harness to the shared benchmark
# harness, ../shared/bench beside the main checkout (a worktree finds it
# through the repository's common git directory), or $QUOR_BENCH_HARNESS.
harness=${QUOR_BENCH_HARNESS:-}
if [ -z "$harness" ]; then
    for dir in ../shared/bench "$(git rev-parse --git-common-dir 2>/dev/null)/../../shared/bench"; do
        if [ -f "$dir/run.py" ]; then
            harness=$dir
            break
        fi
    done
fi
if [ -z "$harness" ]; then
    echo "$0: ../shared/bench/run.py not found; set QUOR_BENCH_HARNESS" >&2
    exit 2
fi

# harness_data DIR: the harness's 100 MB data files in DIR, written there
# first when missing.
harness_data() {
    if [ ! -f "$1/manifest.json" ]; then
        /usr/bin/python3 "$harness/gen_data.py" --out "$1" --mb 100
    fi
}

# lines_of FILE: the data lines of a harness file, all but its two header
# lines.
lines_of() {
    echo $(($(wc -l <"$1") - 2))
}

# build_release_forms: besides build/release, the library's other forms,
# each a release build with a batch kernel set left out (the presets
# release-avx2 and release-baseline, cmake/presets/forms.json):
# build/release-avx2 (no AVX-512 set: AVX2 is chosen where the processor
# has it) and build/release-baseline (neither: every read in turn).
build_release_forms() {
    for form in avx2 baseline; do
        cmake --preset "release-$form" >/dev/null
        cmake --build "build/release-$form" -j6 --target quor_ascii_image >/dev/null
    done
}
