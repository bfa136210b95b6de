#!/usr/bin/env python3
"""Measures how the engine in UCI mode ends when its input ends during a search: wall time
from closing its standard input to bestmove and to the end of the process, and its status.

For each go command (--go, repeatable; by default a huge depth, node count and clock) and each
of --runs runs, the engine starts afresh in a scratch folder, is sent uci, isready, position
startpos and the go, searches for --delay seconds, and then its input is closed, as when the
GUI that started it dies. A process still running --timeout seconds after that is killed and
shown as such. Prints every figure and the minimum, median and maximum; it judges nothing.

    tools/uci_eof_times.py --engine build/console/brindlefox --runs 5
    tools/uci_eof_times.py --engine build/console/brindlefox --go "go movetime 100000"
"""

import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

GOES = ["go depth 1000", "go nodes 1000000000000", "go wtime 100000000000"]


def one_run(engine_path, go, delay, timeout, pin):
    folder = tempfile.mkdtemp(prefix="uci-eof-")
    engine = subprocess.Popen(pin + [os.path.abspath(engine_path)], cwd=folder, text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    def send(line):
        engine.stdin.write(line + "\n")
        engine.stdin.flush()

    def until(prefix, deadline=None):
        while True:
            # The engine writes whole lines, so a readable pipe means a line (or the end).
            if deadline is not None and not select.select(
                    [engine.stdout], [], [], max(0.0, deadline - time.monotonic()))[0]:
                return None
            line = engine.stdout.readline()
            if not line:
                return None
            if line.startswith(prefix):
                return time.monotonic()

    try:
        send("uci")
        until("uciok")
        send("isready")
        until("readyok")
        send("position startpos")
        send(go)
        time.sleep(delay)
        closed = time.monotonic()
        engine.stdin.close()
        best = until("bestmove", closed + timeout)  # None: ended or timed out without one
        try:
            status = engine.wait(timeout=max(0.0, closed + timeout - time.monotonic()))
        except subprocess.TimeoutExpired:
            engine.kill()
            engine.wait()
            status = "killed"
        ended = time.monotonic()
    finally:
        if engine.poll() is None:
            engine.kill()
    return (None if best is None else best - closed), ended - closed, status


def spread(values):
    return "min %.4f  median %.4f  max %.4f" % (min(values), statistics.median(values), max(values))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--go", action="append", help="a go command to end (repeatable)")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--delay", type=float, default=0.5, help="seconds of search before the end")
    p.add_argument("--timeout", type=float, default=20, help="seconds before the process is killed")
    p.add_argument("--cpu", default=None, help="a processor to pin the engine to (taskset)")
    args = p.parse_args()

    pin = ["taskset", "-c", args.cpu] if args.cpu else []
    for go in args.go or GOES:
        best, ended, statuses = [], [], []
        for _ in range(args.runs):
            b, e, s = one_run(args.engine, go, args.delay, args.timeout, pin)
            best.append(b)
            ended.append(e)
            statuses.append(s)
        print("%s, input closed after %g s, %d runs" % (go, args.delay, args.runs))
        print("  to bestmove, seconds: " + " ".join("none" if b is None else "%.4f" % b for b in best))
        if all(b is not None for b in best):
            print("  " + spread(best))
        print("  to the end of the process, seconds: " + " ".join("%.4f" % e for e in ended))
        print("  " + spread(ended))
        print("  exit status: " + " ".join(str(s) for s in statuses))


if __name__ == "__main__":
    sys.exit(main())
