#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times the Python package's count finding (inspect) against the read it
serves, on the benchmark harness's data files (python3 ../shared/bench/run.py
writes them, about 100 MB each, to $TMPDIR/aibench):

    QUOR_ASCII_IMAGE_LIBRARY=build/release/lib/libquor_ascii_image.so.1 \\
        PYTHONPATH=python taskset -c 2 /usr/bin/python3 bench/python_inspect.py [DATA_DIR] [RUNS]

Prints, per file, the best of RUNS (default 5) for inspect(path), for
read_ascii_image(path, counts) and for read_ascii_image(path) without
counts, and checks that the last two give the same bits.
"""
import os
import pathlib
import sys
import tempfile
import time

import quor_ascii_image as q


def best(runs, call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3, result


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "aibench"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    files = sorted(folder.glob("*.txt"))
    if not files:
        sys.exit("no *.txt in %s: run python3 ../shared/bench/run.py first" % folder)
    print("%-12s %8s %10s %9s %10s %8s  %s" % ("file", "MB", "inspect", "read", "no counts", "inspect", "same bits"))
    for path in files:
        inspect_ms, info = best(runs, lambda: q.inspect(path))
        read_ms, given = best(runs, lambda: q.read_ascii_image(path, info.fields_per_line, info.data_lines))
        if not info.reads_all:
            # Refused without counts (the harness's mixed file has runs of
            # delimiters such as ":;", which the inspection names as empty
            # cells): nothing to time there.
            print("%-12s %8.1f %7.1f ms %6.1f ms %10s %7.0f%%  %s" % (
                path.name, path.stat().st_size / 1e6, inspect_ms, read_ms, "refused", 100 * inspect_ms / read_ms, "-"))
            continue
        inferred_ms, inferred = best(runs, lambda: q.read_ascii_image(path))
        print("%-12s %8.1f %7.1f ms %6.1f ms %7.1f ms %7.0f%%  %s" % (
            path.name, path.stat().st_size / 1e6, inspect_ms, read_ms, inferred_ms, 100 * inspect_ms / read_ms,
            given.tobytes() == inferred.tobytes()))


if __name__ == "__main__":
    main()
