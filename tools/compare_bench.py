#!/usr/bin/env python3
"""Compares the benchmarks of two builds: alternating runs, each process pinned to its own
processor, with medians, ranges and the new-to-old ratio. With --instructions it also
counts the instructions of shortened runs under valgrind's callgrind, which a busy machine
does not disturb: the whole process, start-up included, since a trained build inlines the
search into the benchmark's main and no one function holds it in every build.

    tools/compare_bench.py OLD_BUILD NEW_BUILD [--runs 5] [--cpus 2,3] [--instructions]
                           [--only perft_bench|search_bench]
"""

import argparse
import re
import statistics
import subprocess
import sys
from pathlib import Path

# Benchmark, the total line's rate, and the arguments of the shortened run that is counted.
BENCHES = {
    "search_bench": ("M nodes/s", ["3"]),
    "perft_bench": ("M leaves/s", ["2"]),
}


def total_rate(output):
    for line in output.splitlines():
        if line.startswith("total"):
            return float(re.findall(r"([\d.]+) M", line)[-1])
    raise RuntimeError("no total line in:\n" + output)


def timed(binary, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu), str(binary)], capture_output=True,
                         text=True, check=True).stdout
    return total_rate(out), out


def instructions(binary, args):
    run = subprocess.run(["valgrind", "--tool=callgrind",
                          "--callgrind-out-file=/dev/null", str(binary), *args],
                         capture_output=True, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", run.stderr).group(1))


def describe(rates):
    return f"median {statistics.median(rates):7.2f}  range {min(rates):6.2f}-{max(rates):6.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old", type=Path, help="build folder of the baseline")
    parser.add_argument("new", type=Path, help="build folder of the change")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpus", default="2,3", help="two processors, swapped every run")
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--only", choices=sorted(BENCHES), help="run this benchmark alone")
    args = parser.parse_args()
    cpus = [int(c) for c in args.cpus.split(",")]

    for bench, (unit, short) in BENCHES.items():
        if args.only and bench != args.only:
            continue
        old, new = args.old / "bench" / bench, args.new / "bench" / bench
        rates = {"old": [], "new": []}
        signatures = set()
        for run in range(args.runs):
            order = [("old", old), ("new", new)] if run % 2 == 0 else [("new", new), ("old", old)]
            for k, (name, binary) in enumerate(order):
                rate, out = timed(binary, cpus[(run + k) % 2])
                rates[name].append(rate)
                signatures.update(re.findall(r"signature (\d+)", out))
        ratio = statistics.median(rates["new"]) / statistics.median(rates["old"])
        print(f"{bench}: old {describe(rates['old'])}  new {describe(rates['new'])} {unit}"
              f"  ratio {ratio:.3f}")
        if len(signatures) > 1:
            print(f"{bench}: SIGNATURES DIFFER: {sorted(signatures)}")
        if args.instructions:
            i_old, i_new = instructions(old, short), instructions(new, short)
            print(f"{bench} {' '.join(short)}: instructions old {i_old:,} new {i_new:,}"
                  f"  ratio {i_new / i_old:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
