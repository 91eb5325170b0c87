#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""One large file read from Python on many threads against many files read
side by side, in one process:

    QUOR_ASCII_IMAGE_LIBRARY=build/release/lib/libquor_ascii_image.so.1 \\
        PYTHONPATH=python /usr/bin/python3 bench/python_parallel.py WORK_DIR [THREADS] [RUNS]

WORK_DIR holds what bench/read_parallel.sh writes there: VARIANT_1gb.txt
(a harness file's lines ten times) and VARIANT_0.txt ... (copies of the
100 MB file). Prints, for int and long, the best of RUNS (default 5) of
read_many on THREADS (default: every processor) copies of the 100 MB file,
of read_ascii_image(threads=THREADS) and of threads=1 on the 1 GB file,
in MB/s, and whether the many threads give the bits of one.
"""
import os
import sys
import time

import quor_ascii_image as q


def best(runs, call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
        del result
    return min(times)


def main():
    work = sys.argv[1]
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for variant in ("int", "long"):
        large = os.path.join(work, "%s_1gb.txt" % variant)
        copies = [os.path.join(work, "%s_%d.txt" % (variant, k)) for k in range(threads)]
        lines = sum(1 for _ in open(copies[0], "rb")) - 2
        many = sum(os.path.getsize(path) for path in copies) / 1e6
        t_many = best(runs, lambda: q.read_many(copies, (3,), (lines,), max_workers=threads))
        one = q.read_ascii_image(large, (3,), (10 * lines,), threads=1)
        t_one = best(runs, lambda: q.read_ascii_image(large, (3,), (10 * lines,), threads=1))
        t_threads = best(runs, lambda: q.read_ascii_image(large, (3,), (10 * lines,), threads=threads))
        same = q.read_ascii_image(large, (3,), (10 * lines,), threads=threads).tobytes() == one.tobytes()
        del one
        size = os.path.getsize(large) / 1e6
        print(
            "%-4s read_many %2d files: %6.0f MB/s | one 1 GB file, threads=%d: %6.0f MB/s (%.2fx read_many), "
            "threads=1: %5.0f MB/s; same bits: %s"
            % (variant, threads, many / t_many, threads, size / t_threads, (size / t_threads) / (many / t_many),
               size / t_one, same)
        )


if __name__ == "__main__":
    main()
