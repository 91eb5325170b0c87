#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""ascii_image_dump on the shared harness's files (../shared/bench, data in
$TMPDIR/aibench, made by its gen_data.py), in one run:

1. The inspection agrees with the library: on every file, --inspect --json
   finds the manifest's lines and 3 fields per line, and a read with the
   suggested counts returns OK with every slot written (every field of
   these files holds a number). Its time beside the library's own read of
   the same file (the tool's --inspect as a process; the read as one call
   through ctypes, allocation and NaN fill outside the clock), run in turn,
   medians.
2. Writing every value as text: the tool (read and write, one process)
   against numpy.savetxt(fmt="%.17g") of the same array, on the harness's
   short file (5.38 M x 3) and on 5 M x 3 random doubles of 17 digits; the
   text read back by the library gives the same bits, and --format npy
   loads with numpy.load to the same bits.

    /usr/bin/python3 bench/dump_bench.py [--data DIR] [--variants short,long] [--runs 3]

Uses build/release (configured and built when missing). Needs python3-numpy.
Exit status 1 when a check fails. Writes its scratch files in a temporary
folder under $TMPDIR, removed at the end.
"""
import argparse
import ctypes
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOOL = ROOT / "build/release/bin/ascii_image_dump"
LIBRARY = ROOT / "build/release/lib/libquor_ascii_image.so.1"


def build():
    if not (ROOT / "build/release/build.ninja").exists():
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j6"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def read_planes(library, path, fields, lines):
    """(status, planes of shape (fields, lines), seconds of the call alone)."""
    values = numpy.full((fields, lines), numpy.nan)
    pointer = values.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    start = time.perf_counter()
    status = library.read_ascii_image(os.fsencode(path), fields, 0, 0, lines, 1, pointer)
    return status, values, time.perf_counter() - start


def timed(command, runs):
    """The fastest of `runs` runs of a command, in seconds, and its output."""
    best, output = None, b""
    for _ in range(runs):
        start = time.perf_counter()
        output = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, output


def check_inspection(library, data, variant, about, runs, failures):
    """Inspect and read in turn, run after run, so that a drift of the
    machine's speed meets both alike; medians, and the median of the
    pairs' ratios."""
    path = data / about["file"]
    _, output = timed([str(TOOL), "--inspect", "--json", str(path)], 1)
    facts = json.loads(output)
    fields = facts["fields_per_line"]
    suggested = facts["suggested"]
    expected_fields = {"first": 3, "most_common": 3, "min": 3, "max": 3, "first_change_line": None}
    if facts["data_lines"] != about["lines"] or fields != expected_fields or facts["mistakes"]:
        failures.append("%s: inspection %s" % (variant, facts))
        return
    inspect_times, read_times = [], []
    for _ in range(runs):
        inspect_times.append(timed([str(TOOL), "--inspect", "--json", str(path)], 1)[0])
        status, values, seconds = read_planes(
            library, path, suggested["fields_per_line"], suggested["data_line_count"])
        read_times.append(seconds)
    unset = int(numpy.isnan(values).sum())
    if status != 0 or unset != 0:
        failures.append("%s: read with the suggested counts: status %d, %d slots unset" % (variant, status, unset))
    ratios = [a / b for a, b in zip(inspect_times, read_times)]
    print("%-9s %9d lines  suggested %d x %d  inspect %.3f s  read %.3f s  (inspect / read %.2f)" % (
        variant, facts["data_lines"], suggested["fields_per_line"], suggested["data_line_count"],
        statistics.median(inspect_times), statistics.median(read_times), statistics.median(ratios)))


def check_output(library, path, lines, runs, scratch, failures, name):
    counts = ["3", "0", "0", str(lines), "1"]
    text = scratch / ("%s.out.txt" % name)
    tool_seconds, _ = timed([str(TOOL), "-o", str(text), str(path)] + counts, runs)
    status, original, _ = read_planes(library, path, 3, lines)
    rows = original.T  # one row per data line, as the tool writes them
    savetxt = scratch / ("%s.savetxt.txt" % name)
    savetxt_seconds = None
    for _ in range(runs):
        start = time.perf_counter()
        numpy.savetxt(savetxt, rows, fmt="%.17g")
        elapsed = time.perf_counter() - start
        savetxt_seconds = elapsed if savetxt_seconds is None else min(savetxt_seconds, elapsed)
    status_back, back, _ = read_planes(library, text, 3, lines)
    same_text = status == 0 and status_back == 0 and back.tobytes() == original.tobytes()
    npy = scratch / ("%s.npy" % name)
    subprocess.run([str(TOOL), "--format", "npy", "-o", str(npy), str(path)] + counts, check=True)
    loaded = numpy.load(npy)
    same_npy = loaded.shape == original.shape and loaded.tobytes() == original.tobytes()
    if not same_text:
        failures.append("%s: the tool's text does not read back to the same bits" % name)
    if not same_npy:
        failures.append("%s: the .npy does not load to the same bits" % name)
    print("%-9s %9d x 3 values as text: ascii_image_dump (read + write) %.2f s (%d MB), numpy.savetxt %%.17g %.2f s "
          "(%d MB); text reads back to the same bits: %s; .npy loads to the same bits: %s" % (
              name, lines, tool_seconds, text.stat().st_size // 10**6, savetxt_seconds,
              savetxt.stat().st_size // 10**6, same_text, same_npy))
    for file in (text, savetxt, npy):
        file.unlink()


def random_doubles_file(scratch, lines):
    """A file of `lines` x 3 doubles of every magnitude, each written with 17
    significant digits (numpy.savetxt %.17g reads back to the same bits)."""
    generator = numpy.random.default_rng(16)
    values = generator.standard_normal((lines, 3)) * 10.0 ** generator.integers(-300, 300, (lines, 3))
    path = scratch / "random.txt"
    numpy.savetxt(path, values, fmt="%.17g", header="x y z")
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", type=pathlib.Path,
                        default=pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / "aibench")
    parser.add_argument("--variants", default="int,short,long,long_csv,mixed",
                        help="files to inspect (default all)")
    parser.add_argument("--output-variants", default="short,random",
                        help="files to write as text (default short and random: --random-lines x 3 doubles "
                             "of 17 digits)")
    parser.add_argument("--random-lines", type=int, default=5000000)
    parser.add_argument("--runs", type=int, default=7, help="runs of inspect and read")
    parser.add_argument("--output-runs", type=int, default=3, help="runs of each writer (the fastest counts)")
    args = parser.parse_args()
    manifest_path = args.data / "manifest.json"
    if not manifest_path.exists():
        print("no harness data in %s: run ../shared/bench/gen_data.py first" % args.data, file=sys.stderr)
        return 2
    manifest = json.loads(manifest_path.read_text())["variants"]
    build()
    library = ctypes.CDLL(str(LIBRARY))
    library.read_ascii_image.restype = ctypes.c_int32
    library.read_ascii_image.argtypes = [ctypes.c_char_p] + [ctypes.c_int32] * 5 + [ctypes.POINTER(ctypes.c_double)]
    failures = []
    for variant in args.variants.split(","):
        check_inspection(library, args.data, variant, manifest[variant], args.runs, failures)
    with tempfile.TemporaryDirectory() as folder:
        scratch = pathlib.Path(folder)
        for variant in filter(None, args.output_variants.split(",")):
            if variant == "random":
                path, lines = random_doubles_file(scratch, args.random_lines), args.random_lines
            else:
                path, lines = args.data / manifest[variant]["file"], manifest[variant]["lines"]
            check_output(library, path, lines, args.output_runs, scratch, failures, variant)
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
