#!/usr/bin/env python3
"""Wall times of the engine's start-up: from starting the process to its console prompt, and
from the GUI's first command to the engine's answer, in UCI mode (`uci` to `uciok`) and in
xboard mode (`xboard` and `protover 2` to `feature done=1`); medians and ranges of many runs.

    tools/startup_times.py [ENGINE] [--runs 41] [--cpu N]

The first command builds the protocol's session and its 128 MiB transposition table, so the
second figure is what a GUI waits for before it can send anything else.
"""

import argparse
import os
import select
import statistics
import subprocess
import sys
import time

HANDSHAKES = {
    "uci": (b"uci\n", b"uciok\n"),
    "xboard": (b"xboard\nprotover 2\n", b"feature done=1\n"),
}


def read_until(proc, marker, deadline):
    """Reads the engine's output until it ends with marker; the time it came."""
    seen = b""
    while not seen.endswith(marker):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            raise RuntimeError(f"no {marker!r} in time; got {seen[-200:]!r}")
        chunk = os.read(proc.stdout.fileno(), 65536)
        if not chunk:
            raise RuntimeError(f"the engine ended before {marker!r}; got {seen[-200:]!r}")
        seen += chunk
    return time.monotonic()


def one_run(engine, cpu, mode):
    command, answer = HANDSHAKES[mode]
    prefix = ["taskset", "-c", str(cpu)] if cpu is not None else []
    start = time.monotonic()
    proc = subprocess.Popen(prefix + [engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            cwd="/tmp", bufsize=0)
    try:
        prompt = read_until(proc, b"> ", start + 10)
        proc.stdin.write(command)
        sent = time.monotonic()
        answered = read_until(proc, answer, sent + 10)
        proc.stdin.write(b"quit\n")
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return (prompt - start) * 1000, (answered - sent) * 1000


def describe(times):
    return (f"median {statistics.median(times):7.2f} ms  range {min(times):7.2f}-"
            f"{max(times):7.2f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("engine", nargs="?", default="build/console/brindlefox")
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("--cpu", type=int, help="pin the engine to this processor")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)

    for mode, (command, answer) in HANDSHAKES.items():
        prompts, answers = [], []
        for _ in range(args.runs):
            p, a = one_run(engine, args.cpu, mode)
            prompts.append(p)
            answers.append(a)
        shown = command.decode().strip().replace("\n", " + ")
        print(f"{mode:6s}  start to prompt: {describe(prompts)}")
        print(f"{mode:6s}  {shown} to {answer.decode().strip()}: {describe(answers)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
