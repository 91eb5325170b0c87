#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the shared harness's table as a chart: MB/s per data set, the
peers' bars side by side (the library's in front), and the floor, limit_read
(reading the file and finding its line feeds), as a line across each group.

  bench/harness_chart.py HARNESS_OUTPUT CHART.png

HARNESS_OUTPUT is what run.py printed (bench/read_bench.sh --chart writes
both). Needs Debian's python3-matplotlib; draws with the Agg backend, so no
display is needed.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FLOOR = "limit_read"
LIBRARY = "lib"


def read_table(path):
    """The 'MB/s, all variants' table: the variants, and each peer's MB/s."""
    variants, rows, title = [], {}, ""
    with open(path, encoding="utf-8") as output:
        lines = output.read().splitlines()
    for line in lines:
        if line.startswith("# vm:"):
            title = line[2:]
    start = next(i for i, line in enumerate(lines) if line.startswith("## MB/s, all variants"))
    variants = lines[start + 1].split()[1:]
    for line in lines[start + 2:]:
        if not line.strip() or line.startswith("#"):
            break
        cells = line.split()
        rows[cells[0]] = [float(c) if c not in ("-", "") else None for c in cells[1:]]
    return variants, rows, title


def draw(variants, rows, title, chart):
    peers = [p for p in rows if p not in (FLOOR, LIBRARY)]
    if LIBRARY in rows:
        peers.insert(0, LIBRARY)
    width = 0.8 / max(len(peers), 1)
    figure, axes = plt.subplots(figsize=(11, 6), dpi=100)
    # No red but the library's own.
    colours = [c for k, c in enumerate(plt.get_cmap("tab20").colors) if k not in (6, 7)]
    for k, peer in enumerate(peers):
        xs, ys = [], []
        for v, value in enumerate(rows[peer]):
            if value:
                xs.append(v - 0.4 + width * (k + 0.5))
                ys.append(value)
        if peer == LIBRARY:
            axes.bar(xs, ys, width, label="read_ascii_image", color="#b2182b", edgecolor="black")
        else:
            axes.bar(xs, ys, width, label=peer, color=colours[(k - 1) % len(colours)])
    if FLOOR in rows:
        for v, value in enumerate(rows[FLOOR]):
            if value:
                axes.hlines(value, v - 0.45, v + 0.45, colors="black", linestyles="--",
                            label=f"{FLOOR} (the floor)" if v == 0 else None)
    axes.set_yscale("log")
    axes.set_xticks(range(len(variants)), variants)
    axes.set_ylabel("MB/s (log scale), one thread, 100 MB files")
    axes.set_title("read_ascii_image against other readers, same files, same run", fontsize=11)
    figure.text(0.01, 0.01, title, fontsize=7, color="grey")
    axes.legend(ncol=6, fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.06), frameon=False)
    axes.grid(axis="y", which="both", alpha=0.3)
    figure.tight_layout(rect=(0, 0.03, 1, 1))
    figure.savefig(chart)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    variants, rows, title = read_table(sys.argv[1])
    draw(variants, rows, title, sys.argv[2])


if __name__ == "__main__":
    main()
