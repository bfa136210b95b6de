#!/usr/bin/env python3
"""Measures how long the engine takes, in wall time, to take a burst of moves in force mode.

The engine runs in xboard mode in a scratch folder. For each of --runs runs it starts afresh,
is sent xboard, protover 2, new and force, and answers a first ping (new clears the 128 MiB
table, which is not what is timed); then the moves of --line and a second ping go in one
write, and the time to that pong is taken, with every line the engine wrote in between (a
tournament manager feeds an opening this way and waits a few seconds for the pong). Prints
every figure and the minimum, median and maximum; it judges nothing.

    tools/force_times.py --engine build/console/brindlefox --runs 7
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

# 40 plies of a closed Spanish, legal from the start position.
LINE = ("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 "
        "h2h3 c6b8 d2d4 b8d7 b1d2 c8b7 b3c2 f8e8 d2f1 e7f8 f1g3 g7g6 a2a4 c7c5 d4d5 c5c4 "
        "c1g5 h7h6 g5e3 d7c5 d1d2 h6h5 e3g5 f8e7")


def one_run(engine_path, moves, pin, timeout):
    folder = tempfile.mkdtemp(prefix="force-times-")
    engine = subprocess.Popen(pin + [os.path.abspath(engine_path)], cwd=folder, text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    def send(text):
        engine.stdin.write(text)
        engine.stdin.flush()

    def until(word, deadline):
        between = []
        while True:
            if time.monotonic() > deadline:
                return None, between
            line = engine.stdout.readline()
            if not line:
                sys.exit("the engine ended")
            if line.strip() == word:
                return time.monotonic(), between
            between.append(line.rstrip("\n"))

    try:
        send("xboard\nprotover 2\nnew\nforce\nping 1\n")
        until("pong 1", time.monotonic() + 60)
        start = time.monotonic()
        send("".join(m + "\n" for m in moves) + "ping 2\n")
        # readline blocks, so the deadline only ends a run once the engine writes again.
        end, between = until("pong 2", start + timeout)
        send("quit\n")
        engine.wait(timeout=10)
    finally:
        engine.kill()
    return (None if end is None else end - start), between


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--line", default=LINE, help="the moves, in coordinates, spaces between")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--cpu", default=None, help="a processor to pin the engine to (taskset)")
    p.add_argument("--timeout", type=float, default=600, help="seconds to wait for the pong")
    args = p.parse_args()

    moves = args.line.split()
    pin = ["taskset", "-c", args.cpu] if args.cpu else []
    times, lines = [], []
    for _ in range(args.runs):
        took, between = one_run(args.engine, moves, pin, args.timeout)
        if took is None:
            sys.exit("no pong within %g s" % args.timeout)
        times.append(took)
        lines.append(len(between))
    print("%d forced plies then ping, %d runs" % (len(moves), len(times)))
    print("to pong, seconds: " + " ".join("%.4f" % t for t in times))
    print("lines written before the pong: " + " ".join(str(n) for n in lines))
    print("min %.4f  median %.4f  max %.4f" % (min(times), statistics.median(times), max(times)))


if __name__ == "__main__":
    main()
