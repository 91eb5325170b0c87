#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the shared harness's table as a chart: MB/s per data set, the
peers' bars side by side (the library's in front), and the floor, limit_read
(reading the file and finding its line feeds), as a line across each group.

  bench/harness_chart.py HARNESS_OUTPUT CHART.png
  bench/harness_chart.py FORM=HARNESS_OUTPUT [FORM=HARNESS_OUTPUT...] CHART.png

HARNESS_OUTPUT is what run.py printed (bench/read_bench.sh --chart writes
both). Each further FORM=HARNESS_OUTPUT adds the library's row of another
run, of another form of the library (bench/read_bench.sh --forms), its bar
beside the first run's; FORM names the form in the legend. Needs Debian's
python3-matplotlib; draws with the Agg backend, so no display is needed.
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


def add_forms(variants, rows, forms):
    """The library's row of each (name, table) of `forms` as the row 'lib
    (name)'."""
    for name, (form_variants, form_rows, _) in forms:
        values = []
        for variant in variants:
            value = None
            if variant in form_variants and LIBRARY in form_rows:
                value = form_rows[LIBRARY][form_variants.index(variant)]
            values.append(value)
        rows[f"{LIBRARY} ({name})"] = values


def draw(variants, rows, title, chart, first_form, form_names):
    library_rows = [LIBRARY] + [f"{LIBRARY} ({name})" for name in form_names]
    peers = [p for p in rows if p not in [FLOOR] + library_rows]
    peers = [p for p in library_rows if p in rows] + peers
    reds = ["#b2182b", "#ef8a62", "#fddbc7"]
    width = 0.8 / max(len(peers), 1)
    figure, axes = plt.subplots(figsize=(11, 6), dpi=100)
    # No red or orange but the library's own.
    colours = [c for k, c in enumerate(plt.get_cmap("tab20").colors) if k not in (2, 3, 6, 7)]
    for k, peer in enumerate(peers):
        xs, ys = [], []
        for v, value in enumerate(rows[peer]):
            if value:
                xs.append(v - 0.4 + width * (k + 0.5))
                ys.append(value)
        if peer in library_rows:
            form = library_rows.index(peer)
            name = form_names[form - 1] if form else first_form
            label = "read_ascii_image" + (f", {name}" if name else "")
            axes.bar(xs, ys, width, label=label, color=reds[form % len(reds)], edgecolor="black")
        else:
            axes.bar(xs, ys, width, label=peer, color=colours[k % len(colours)])
    if FLOOR in rows:
        for v, value in enumerate(rows[FLOOR]):
            if value:
                axes.hlines(value, v - 0.45, v + 0.45, colors="black", linestyles="--",
                            label=f"{FLOOR} (the floor)" if v == 0 else None)
    axes.set_yscale("log")
    axes.set_xticks(range(len(variants)), variants)
    axes.set_ylabel("MB/s (log scale), one thread, 100 MB files")
    heading = "read_ascii_image against other readers, same files, same run"
    if form_names:
        heading += " (its other forms: runs of their own)"
    axes.set_title(heading, fontsize=11)
    figure.text(0.01, 0.01, title, fontsize=7, color="grey")
    axes.legend(ncol=6, fontsize=8, loc="upper center", bbox_to_anchor=(0.5, -0.06), frameon=False)
    axes.grid(axis="y", which="both", alpha=0.3)
    figure.tight_layout(rect=(0, 0.03, 1, 1))
    figure.savefig(chart)


def main():
    tables = sys.argv[1:-1]
    if not tables or (len(tables) > 1 and any("=" not in table for table in tables)):
        sys.exit(__doc__)
    first_form, first = tables[0].split("=", 1) if "=" in tables[0] else ("", tables[0])
    variants, rows, title = read_table(first)
    forms = [table.split("=", 1) for table in tables[1:]]
    add_forms(variants, rows, [(name, read_table(path)) for name, path in forms])
    draw(variants, rows, title, sys.argv[-1], first_form, [name for name, _ in forms])


if __name__ == "__main__":
    main()
