#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (preset bench), runs the conversion benchmark and
# prints one table: ns per number and MB/s for each parser and data set, and
# the speed ratios of ours against fast_float and strtod (above 1: ours is
# faster). Each figure is the best of ten runs, the one least disturbed by
# whatever else the machine does; the runs of all parsers are interleaved at
# random, so that a disturbance does not fall on one parser's runs alone.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=shortest.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
build/bench/bin/quor_convert_bench --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json \
  --benchmark_min_time=0.1 --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true "$@" >/dev/null
python3 - "$json" <<'PY'
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
results = {}
order = []
for run in runs:
    if run.get("run_type") == "aggregate":
        continue
    data_set, parser = run["run_name"].split("/")
    if data_set not in order:
        order.append(data_set)
    figures = (1e9 / run["items_per_second"], run["bytes_per_second"] / 1e6)
    if (data_set, parser) not in results or figures[0] < results[(data_set, parser)][0]:
        results[(data_set, parser)] = figures

parsers = ["ours", "ours_in_read", "fast_float", "strtod", "from_chars"]
print("ns per number (MB/s); ratios are speed-ups: above 1.00 ours is faster")
header = f"{'data set':<14}" + "".join(f"{p:>20}" for p in parsers)
header += f"{'ours/ff':>9}{'in_read/ff':>11}{'ours/strtod':>12}{'in_read/strtod':>15}"
print(header)
for data_set in order:
    line = f"{data_set:<14}"
    for parser in parsers:
        ns, mbps = results[(data_set, parser)]
        line += f"{ns:>11.1f} ({mbps:>5.0f})"
    ns = {p: results[(data_set, p)][0] for p in parsers}
    line += f"{ns['fast_float'] / ns['ours']:>9.2f}{ns['fast_float'] / ns['ours_in_read']:>11.2f}"
    line += f"{ns['strtod'] / ns['ours']:>12.2f}{ns['strtod'] / ns['ours_in_read']:>15.2f}"
    print(line)
PY
